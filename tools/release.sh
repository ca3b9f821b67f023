#!/bin/sh
# Builds the release files into build/release/:
#   quarrix-VERSION-win64.zip           QUARRIX.EXE, KOBALTX1.DLL, book.wav, QRXCLI.EXE (the
#                                       command line), README.txt,
#                                       CHANGELOG.txt, LICENSE.txt (the texts with CR LF)
#   quarrix-VERSION-win64.msi           the same files installed into Program Files\Quarrix
#   quarrix-VERSION-linux-x86_64.tar.gz the quarrix command line and its manual page
# The builds behind them are made afresh in build/release-build/ (Release configurations, only
# the targets shipped), so nothing of a development build gets in. VERSION is the project's.
set -e
QUARRIX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$QUARRIX_ROOT/tools/need_packages.sh"
quarrix_need_packages $QUARRIX_RELEASE_PACKAGES
WORK="$QUARRIX_ROOT/build/release-build"
OUT="$QUARRIX_ROOT/build/release"
rm -rf "$WORK" "$OUT"
mkdir -p "$WORK" "$OUT"

echo "== Windows build in $WORK/win32"
QUARRIX_BUILD_TARGETS="QUARRIX KOBALTX1 qrxcli quarrix_art" quarrix_build_windows "$WORK/win32" -DCMAKE_BUILD_TYPE=Release
echo "== host build in $WORK/host"
QUARRIX_BUILD_TARGETS="quarrix" quarrix_build_host "$WORK/host" -DCMAKE_BUILD_TYPE=Release
VERSION=$(quarrix_project_version "$WORK/host")
[ -n "$VERSION" ] || quarrix_fail "" "no project version in $WORK/host/CMakeCache.txt; check project(... VERSION ...) in CMakeLists.txt."

# Texts for Windows users get CR LF line ends.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

WINDOWS="$WORK/quarrix-$VERSION-win64"
mkdir -p "$WINDOWS"
cp "$WORK/win32/bin/QUARRIX.EXE" "$WORK/win32/bin/KOBALTX1.DLL" "$WORK/win32/bin/book.wav" "$WORK/win32/bin/QRXCLI.EXE" \
  "$WINDOWS/"
sed "s/@VERSION@/$VERSION/g" "$QUARRIX_ROOT/tools/release/README.txt" >"$WORK/README.txt"
crlf "$WORK/README.txt" "$WINDOWS/README.txt"
crlf "$QUARRIX_ROOT/CHANGELOG.md" "$WINDOWS/CHANGELOG.txt"
crlf "$QUARRIX_ROOT/LICENSE" "$WINDOWS/LICENSE.txt"

echo "== $OUT/quarrix-$VERSION-win64.zip"
(cd "$WINDOWS" && cmake -E tar cf "$OUT/quarrix-$VERSION-win64.zip" --format=zip \
  QUARRIX.EXE KOBALTX1.DLL book.wav QRXCLI.EXE README.txt CHANGELOG.txt LICENSE.txt)

echo "== $OUT/quarrix-$VERSION-win64.msi"
# wixl finds the files only by relative paths. It warns that the package names no platform;
# -a x64 sets it.
(cd "$WINDOWS" && wixl -a x64 -D Version="$VERSION" -D SourceDir=. -o "$OUT/quarrix-$VERSION-win64.msi" \
  "$QUARRIX_ROOT/tools/release/quarrix.wxs") >"$WORK/wixl.log" 2>&1 ||
  quarrix_fail "$WORK/wixl.log" "wixl could not build the installer (log: $WORK/wixl.log)."

echo "== $OUT/quarrix-$VERSION-linux-x86_64.tar.gz"
cmake --install "$WORK/host" --prefix "$WORK/stage" --strip >"$WORK/install.log" 2>&1 ||
  quarrix_fail "$WORK/install.log" "cmake --install of the command line failed (log: $WORK/install.log)."
LINUX="$WORK/quarrix-$VERSION-linux-x86_64"
mkdir -p "$LINUX"
cp "$WORK/stage/bin/quarrix" "$WORK/stage/share/man/man1/quarrix.1" "$LINUX/"
cp "$QUARRIX_ROOT/LICENSE" "$LINUX/LICENSE"
tar -C "$WORK" -czf "$OUT/quarrix-$VERSION-linux-x86_64.tar.gz" --owner=0 --group=0 "quarrix-$VERSION-linux-x86_64"

ls -l "$OUT"
