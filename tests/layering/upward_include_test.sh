#!/bin/sh
# One include against the layering, refused by the build and by tools/include_direction.sh. A
# probe in FOLDER includes HEADER... (one of FOLDER's own, one of a folder below it) and then
# UPWARD, a header of a folder above it. Compiled with the include path that the build gives
# FOLDER's library, the only error must be that UPWARD is not found; and include_direction.sh,
# run over a tree that holds the probe, must fail and name it.
# Usage: upward_include_test.sh SOURCE_ROOT WORK_DIR FOLDER UPWARD HEADER... -- COMPILER FLAG...
root=$1
work=$2
folder=$3
upward=$4
shift 4
rm -rf "$work"
mkdir -p "$work/tree/$folder" "$work/tree/tools"
probe="$work/tree/$folder/probe.cpp"
while [ "$1" != "--" ]; do
  echo "#include \"$1\"" >>"$probe"
  shift
done
shift
echo "#include \"$upward\"" >>"$probe"
failures=0

"$@" -fsyntax-only -x c++ "$probe" >"$work/compiler.txt" 2>&1
status=$?
errors=$(grep -c 'error' "$work/compiler.txt")
if [ "$status" -eq 0 ]; then
  echo "FAIL: the build compiles $folder/probe.cpp, which includes $upward"
  failures=1
elif [ "$errors" -ne 1 ] || ! grep 'error' "$work/compiler.txt" | grep -qF "$upward"; then
  echo "FAIL: the compiler refused $folder/probe.cpp for another reason than $upward:"
  sed 's/^/  /' "$work/compiler.txt"
  failures=1
fi

cp "$root/tools/include_direction.sh" "$work/tree/tools/"
if sh "$work/tree/tools/include_direction.sh" >"$work/direction.txt" 2>&1; then
  echo "FAIL: tools/include_direction.sh accepts $folder/probe.cpp, which includes $upward"
  failures=1
elif ! grep -qxF "    $folder/probe.cpp includes $upward" "$work/direction.txt"; then
  echo "FAIL: tools/include_direction.sh failed without naming $folder/probe.cpp:"
  sed 's/^/  /' "$work/direction.txt"
  failures=1
fi

[ "$failures" -eq 0 ] && echo "$folder/probe.cpp including $upward: refused by the build and by include_direction.sh"
exit "$failures"
