#!/bin/sh
# QRXCLI.EXE, the Windows build of the command line, gives under Wine the same bytes as the Linux
# quarrix on the same cabinet (the demo cabinet: every record type, threads, the baskets' 0xAC
# byte): the folder rows, search rows, counts, a message, and the csv and jsonl exports, raw and
# in UTF-8. Two things differ by platform and are evened out before comparing: the paths
# (Z:\...\ under Wine) and the order in which a folder's files are listed (each side's lines
# are sorted where a command lists files; the export's closing line names its file). And
# QRXCLI.EXE's eml export follows no directory link planted in its tree. Exit 77 (skipped) when
# the host build is missing.
# usage: qrxcli_matches_quarrix.sh WINE_RUN QRXCLI HOST_BUILD WORK_DIRECTORY
wine_run=$1
qrxcli=$2
host=$3
work=$4
quarrix=$host/cli/quarrix
maker=$host/tools/make_demo_cabinet
if [ ! -x "$quarrix" ] || [ ! -x "$maker" ]; then
  echo "no host build at $host (tools/test.sh builds it before this one)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
"$maker" "$work/demo" >/dev/null || exit 1
export LC_ALL=C.UTF-8
# Both sides keep their packs here, never in the user's cache; every command runs twice below, the
# second time answered from the pack.
export QUARRIX_CACHE_DIR="$work/cache"
unix_root=$work/demo
windows_root="Z:$(printf '%s' "$unix_root" | tr / '\\')"

# The Windows paths as the Linux ones: the root, and the separators after it (written once in
# rows, twice in JSON strings); a folder directory's trailing dot ("NEWS.", as the index names
# it and Windows takes it) as Linux prints the directory, without it, also where the directory
# ends a JSON string.
linux_paths() {
  perl -pe 'BEGIN { $w = shift; $u = shift; ($wj = $w) =~ s/\\/\\\\/g }
            s{\Q$wj\E((?:\\\\[^\\"]+)+)}{ $u . ($1 =~ s{\\\\}{/}gr =~ s{\./}{/}gr =~ s{\.$}{}r) }ge;
            s{\Q$w\E((?:\\[^\\\t\r\n]+)+)}{ $u . ($1 =~ s{\\}{/}gr =~ s{\./}{/}gr) }ge;' "$windows_root" "$unix_root"
}

failures=0
# compare NAME SORT ARGUMENTS...: ARGUMENTS with the index given as @INDEX@ and a file at @OUT@.
compare() {
  name=$1
  order=$2
  shift 2
  "$quarrix" $(printf '%s\n' "$@" | sed "s#@INDEX@#$unix_root/CAB/cabinet.dat#; s#@OUT@#$work/linux/$name#; s#@SHOW@#$unix_root/CAB/GARDEN/THREAD01.MSG#") \
    >"$work/linux/$name.out" 2>"$work/linux/$name.err"
  echo "exit $?" >>"$work/linux/$name.err"
  "$wine_run" "$qrxcli" $(printf '%s\n' "$@" | sed "s#@INDEX@#$(printf '%s' "$windows_root\\CAB\\cabinet.dat" | sed 's/\\/\\\\/g')#; s#@OUT@#$(printf '%s' "Z:$work/windows/$name" | tr / '\\' | sed 's/\\/\\\\/g')#; s#@SHOW@#$(printf '%s' "$windows_root\\CAB\\GARDEN\\THREAD01.MSG" | sed 's/\\/\\\\/g')#") \
    >"$work/windows/$name.out" 2>"$work/windows/$name.err"
  echo "exit $?" >>"$work/windows/$name.err"
  # The export's closing line names its file as each platform writes it.
  for side in linux windows; do
    sed -i "s/ written to '[^']*'/ written to OUT/" "$work/$side/$name.err"
  done
  for side in linux windows; do
    for file in "$work/$side/$name.out" "$work/$side/$name"; do
      [ -f "$file" ] || continue
      if [ "$side" = windows ]; then linux_paths <"$file" >"$file.paths"; else cp "$file" "$file.paths"; fi
      if [ "$order" = sorted ]; then LC_ALL=C sort "$file.paths" >"$file.cmp"; else cp "$file.paths" "$file.cmp"; fi
    done
  done
  if ! cmp -s "$work/linux/$name.out.cmp" "$work/windows/$name.out.cmp" ||
     ! cmp -s "$work/linux/$name.err" "$work/windows/$name.err" ||
     { [ -f "$work/linux/$name.cmp" ] && ! cmp -s "$work/linux/$name.cmp" "$work/windows/$name.cmp"; }; then
    echo "FAIL: $name differs:"
    diff "$work/linux/$name.out.cmp" "$work/windows/$name.out.cmp" | head -5
    diff "$work/linux/$name.err" "$work/windows/$name.err" | head -5
    [ -f "$work/linux/$name.cmp" ] && diff "$work/linux/$name.cmp" "$work/windows/$name.cmp" | head -5
    failures=$((failures + 1))
  fi
}

compare folders-raw as-is folders --raw @INDEX@
compare folders-json as-is folders --json @INDEX@
compare search-raw sorted search --raw @INDEX@ text the
compare search-json sorted search @INDEX@ --json --whole-words text the or subject meeting
compare search-count as-is search @INDEX@ --count --not text qqqzzzxx
compare search-none as-is search @INDEX@ --count subject qqqzzzxx
compare show-raw as-is show --raw @SHOW@ 2
compare show-json as-is show --json --american @SHOW@ 3
compare export-jsonl sorted export @INDEX@ --format jsonl --out @OUT@
compare export-csv sorted export @INDEX@ --format csv --out @OUT@
compare export-mbox sorted export @INDEX@ --folder Volunteering --format mbox --out @OUT@
# The same again, each side now reading its pack (one per cabinet index path: two in all).
packs=$(ls "$work/cache"/*.pack 2>/dev/null | wc -l)
[ "$packs" -eq 2 ] || { echo "FAIL: $packs packs in $work/cache, not 2"; failures=$((failures + 1)); }
compare search-raw-pack sorted search --raw @INDEX@ text the
compare search-json-pack sorted search @INDEX@ --json --whole-words text the or subject meeting
compare export-jsonl-pack sorted export @INDEX@ --format jsonl --out @OUT@
cmp -s "$work/linux/search-raw.out" "$work/linux/search-raw-pack.out" || { echo "FAIL: quarrix rows differ with the pack"; failures=$((failures + 1)); }
cmp -s "$work/windows/search-raw.out" "$work/windows/search-raw-pack.out" || { echo "FAIL: QRXCLI.EXE rows differ with the pack"; failures=$((failures + 1)); }
[ -s "$work/linux/export-jsonl" ] || { echo "FAIL: the export is empty"; failures=$((failures + 1)); }
# A directory link planted in an earlier eml export's tree is not followed, --force or not: Wine
# shows a Unix symbolic link as a reparse point, as Windows shows a junction. The export stops
# with exit 2 and a line naming it, and nothing is written where the link leads.
tree=$work/eml-tree
mkdir -p "$tree" "$work/outside"
ln -s "$work/outside" "$tree/Volunteering"
"$wine_run" "$qrxcli" export "$windows_root\\CAB\\cabinet.dat" --folder Volunteering --format eml --force \
  --out "Z:$(printf '%s' "$tree" | tr / '\\')" >/dev/null 2>"$work/eml-tree.err"
status=$?
if [ "$status" -ne 2 ] || [ -n "$(ls -A "$work/outside")" ] ||
   ! grep -q "Volunteering' is not a directory of the export's own" "$work/eml-tree.err"; then
  echo "FAIL: an eml export through a planted link: exit $status, $(ls -A "$work/outside" | wc -l) files where it leads"
  cat "$work/eml-tree.err"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "QRXCLI.EXE and quarrix agree on 14 runs over the demo cabinet, with and without the pack"
exit "$failures"
