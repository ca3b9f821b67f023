#!/bin/sh
# Builds the release files into build/release/:
#   quarrix-VERSION-win64.zip           QUARRIX.EXE, KOBALTX1.DLL, book.wav, QRXCLI.EXE (the
#                                       command line), README.txt,
#                                       CHANGELOG.txt, LICENSE.txt (the texts with CR LF)
#   quarrix-VERSION-win64.msi           the same files installed into Program Files\Quarrix
#   quarrix-VERSION-linux-x86_64.tar.gz the quarrix command line, its manual page, its shell
#                                       completions, README.md, CHANGELOG.md and LICENSE
#   quarrix_VERSION_amd64.deb           the same as a Debian package (dpkg-deb), its Depends
#                                       worked out by dpkg-shlibdeps
#   SHA256SUMS                          the SHA-256 sums of the files above (sha256sum -c)
# The builds behind them are made afresh in build/release-build/ (Release configurations, only
# the targets shipped; the command line hardened as Debian builds its packages), so nothing of
# a development build gets in. VERSION is the project's.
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
QUARRIX_BUILD_TARGETS="quarrix" quarrix_build_host "$WORK/host" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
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
sh "$QUARRIX_ROOT/tools/release/system_path.sh" "$OUT/quarrix-$VERSION-win64.msi" >"$WORK/msibuild.log" 2>&1 ||
  quarrix_fail "$WORK/msibuild.log" "msibuild could not put the install folder on PATH (log: $WORK/msibuild.log)."

echo "== $OUT/quarrix-$VERSION-linux-x86_64.tar.gz"
cmake --install "$WORK/host" --prefix "$WORK/stage" --strip >"$WORK/install.log" 2>&1 ||
  quarrix_fail "$WORK/install.log" "cmake --install of the command line failed (log: $WORK/install.log)."
LINUX="$WORK/quarrix-$VERSION-linux-x86_64"
mkdir -p "$LINUX"
cp "$WORK/stage/bin/quarrix" "$WORK/stage/share/man/man1/quarrix.1" "$LINUX/"
cp "$QUARRIX_ROOT/LICENSE" "$QUARRIX_ROOT/README.md" "$QUARRIX_ROOT/CHANGELOG.md" "$LINUX/"
mkdir -p "$LINUX/completions"
cp "$WORK/stage/share/bash-completion/completions/quarrix" "$LINUX/completions/quarrix.bash"
cp "$WORK/stage/share/zsh/vendor-completions/_quarrix" "$WORK/stage/share/fish/vendor_completions.d/quarrix.fish" \
  "$LINUX/completions/"
tar -C "$WORK" -czf "$OUT/quarrix-$VERSION-linux-x86_64.tar.gz" --owner=0 --group=0 "quarrix-$VERSION-linux-x86_64"

echo "== $OUT/quarrix_${VERSION}_amd64.deb"
# Debian's layout under usr/: the program, the manual page and the completions as cmake
# --install puts them, the manual page compressed, and the copyright and changelog in
# usr/share/doc/quarrix. A version without a Debian revision makes a native package, whose
# changelog.gz is in Debian's changelog format.
DEB="$WORK/deb"
mkdir -p "$DEB/DEBIAN" "$DEB/usr/share/doc/quarrix"
cp -R "$WORK/stage/bin" "$WORK/stage/share" "$DEB/usr/"
gzip -9n "$DEB/usr/share/man/man1/quarrix.1"
{
  echo "Quarrix, the command line that searches the File Cabinet of saved messages."
  echo
  cat "$QUARRIX_ROOT/LICENSE"
} >"$DEB/usr/share/doc/quarrix/copyright"
MAINTAINER="Quarrix Software Team <team@quarrix.invalid>"
RELEASED=$(sed -n "s/^## \[$VERSION\] - \([0-9-]*\)\$/\1/p" "$QUARRIX_ROOT/CHANGELOG.md")
{
  echo "quarrix ($VERSION) unstable; urgency=medium"
  echo
  echo "  * Release $VERSION; CHANGELOG.md of the sources says what changed."
  echo
  echo " -- $MAINTAINER  $(LC_ALL=C date -u -R -d "${RELEASED:-now} 12:00")"
} | gzip -9n >"$DEB/usr/share/doc/quarrix/changelog.gz"
# As Debian's own packages: no compiler notes in the program, every file's sum in md5sums.
objcopy --remove-section=.comment "$DEB/usr/bin/quarrix"
find "$DEB" -type d -exec chmod 0755 {} +
find "$DEB/usr" -type f -exec chmod 0644 {} +
chmod 0755 "$DEB/usr/bin/quarrix"
(cd "$DEB" && find usr -type f -exec md5sum {} + | LC_ALL=C sort -k 2 >DEBIAN/md5sums)
# dpkg-shlibdeps reads the package's name from a debian/control beside it.
mkdir -p "$WORK/shlibdeps/debian"
printf 'Source: quarrix\n\nPackage: quarrix\nArchitecture: amd64\n' >"$WORK/shlibdeps/debian/control"
DEPENDS=$(cd "$WORK/shlibdeps" && dpkg-shlibdeps -O "$DEB/usr/bin/quarrix" 2>"$WORK/shlibdeps.log") ||
  quarrix_fail "$WORK/shlibdeps.log" "dpkg-shlibdeps could not work out the package's dependencies (log: $WORK/shlibdeps.log)."
DEPENDS=${DEPENDS#shlibs:Depends=}
cat >"$DEB/DEBIAN/control" <<CONTROL
Package: quarrix
Version: $VERSION
Architecture: amd64
Maintainer: $MAINTAINER
Installed-Size: $(du -sk "$DEB/usr" | cut -f 1)
Depends: $DEPENDS
Section: mail
Priority: optional
Description: search the File Cabinet of saved messages from the command line
 Quarrix reads the File Cabinet that an online-service client keeps on disk:
 the cabinet.dat index, a directory of message files per folder and the two
 baskets. It lists the folders, searches them by text, subject, author or
 recipient, prints single messages and exports them to mbox, EML, CSV and
 JSON Lines files that today's mail programs and scripts read. It only reads
 the cabinet.
CONTROL
dpkg-deb --build --root-owner-group -Zxz "$DEB" "$OUT/quarrix_${VERSION}_amd64.deb" >"$WORK/dpkg-deb.log" 2>&1 ||
  quarrix_fail "$WORK/dpkg-deb.log" "dpkg-deb could not build the package (log: $WORK/dpkg-deb.log)."

(cd "$OUT" && sha256sum "quarrix-$VERSION-win64.zip" "quarrix-$VERSION-win64.msi" \
  "quarrix-$VERSION-linux-x86_64.tar.gz" "quarrix_${VERSION}_amd64.deb" >SHA256SUMS)

ls -l "$OUT"
