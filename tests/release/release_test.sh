#!/bin/sh
# The release files as a user gets them: the zip holds exactly the shipped files (texts with
# CR LF, a program that needs no DLL but KOBALTX1.DLL and the system's); under Wine the MSI
# installs into Program Files\Quarrix with its Start-menu shortcuts (the program, the README),
# its folder on the system PATH (qrxcli runs by its name in a console) and its Programs and
# Features entry, the installed program opens its frame, a newer package replaces it, and uninstalling
# removes every file; the tarball's quarrix prints the version and needs no library beyond the
# C and C++ run-time (liburing is linked in), its README names the oldest glibc it runs on and
# its completions load; the Debian package unpacks with dpkg-deb, its quarrix prints the
# version, and lintian has nothing to say beyond notes; SHA256SUMS holds every release file.
# Runs under a display (xvfb-run). Usage:
#   release_test.sh RELEASE_DIR VERSION WINE_RUN WORK_DIR
# RELEASE_DIR holds the files of tools/release.sh; WINE_RUN is a build's wine-run.sh.
release=$(cd "$1" && pwd)
version=$2
wine_run=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$4
source_root=$(cd "$(dirname "$0")/../.." && pwd)
. "$source_root/tests/script_support.sh"
work=$(fresh_directory "$work")
shipped="CHANGELOG.txt KOBALTX1.DLL LICENSE.txt QRXCLI.EXE QUARRIX.EXE README.txt book.wav"
cr=$(printf '\r')

echo "-- the zip"
zip="$release/quarrix-$version-win64.zip"
listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$listed" = "$shipped " ] || fail "the zip holds [$listed], not [$shipped ]"
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
for text in README.txt CHANGELOG.txt LICENSE.txt; do
  [ -s "$work/zip/$text" ] || fail "$text is empty"
  grep -q "[^$cr]\$" "$work/zip/$text" && fail "$text has a line without CR LF"
  grep -q "^\$" "$work/zip/$text" && fail "$text has a line without CR LF"
done
grep -q "^Quarrix $version for Windows$cr\$" "$work/zip/README.txt" || fail "README.txt does not name version $version"
# Everything the program needs is beside it: it imports KOBALTX1.DLL and system DLLs only.
imports=$(x86_64-w64-mingw32-objdump -p "$work/zip/QUARRIX.EXE" | sed -n 's/^.*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
for dll in $imports; do
  case "$dll" in
    # NTDLL.DLL is in every Windows: the file reader opens files relative to their folder's
    # handle with NtCreateFile.
    KOBALTX1.DLL | KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMDLG32.DLL | COMCTL32.DLL | WINMM.DLL | VERSION.DLL | MSVCRT.DLL | NTDLL.DLL) ;;
    *) fail "QUARRIX.EXE imports $dll, which is neither shipped nor part of Windows" ;;
  esac
done

echo "-- the tarball"
mkdir -p "$work/tar"
tar -C "$work/tar" -xzf "$release/quarrix-$version-linux-x86_64.tar.gz"
unpacked="$work/tar/quarrix-$version-linux-x86_64"
[ "$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = "./CHANGELOG.md ./LICENSE ./README.md ./completions/_quarrix ./completions/quarrix.bash ./completions/quarrix.fish ./quarrix ./quarrix.1 " ] ||
  fail "the tarball holds [$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')]"
# The README names the oldest glibc the program runs on: the newest symbol version it needs.
needed_glibc=$(objdump -T "$unpacked/quarrix" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1)
grep -q "glibc $needed_glibc or newer" "$unpacked/README.md" ||
  fail "the README does not say 'glibc $needed_glibc or newer', the oldest glibc the program runs on"
bash -c '. "$1/completions/quarrix.bash" && complete -p quarrix' sh "$unpacked" >/dev/null 2>&1 ||
  fail "the tarball's bash completion does not load"
[ "$("$unpacked/quarrix" --version)" = "quarrix $version" ] || fail "quarrix --version printed '$("$unpacked/quarrix" --version)'"
# It needs the C and C++ run-time libraries only: liburing is linked in statically.
for library in $(readelf -d "$unpacked/quarrix" | sed -n 's/^.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
  case "$library" in
    libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.*) ;;
    *) fail "the tarball's quarrix needs $library beyond the C and C++ run-time libraries" ;;
  esac
done
MANWIDTH=80 man -l "$unpacked/quarrix.1" 2>/dev/null | grep -q "^EXIT STATUS$" || fail "man -l quarrix.1 shows no EXIT STATUS"

echo "-- the Debian package"
deb="$release/quarrix_${version}_amd64.deb"
mkdir -p "$work/deb"
dpkg-deb -x "$deb" "$work/deb" || fail "dpkg-deb -x cannot unpack $deb"
[ "$("$work/deb/usr/bin/quarrix" --version)" = "quarrix $version" ] ||
  fail "the package's quarrix --version printed '$("$work/deb/usr/bin/quarrix" --version)'"
for file in usr/bin/quarrix usr/share/man/man1/quarrix.1.gz usr/share/doc/quarrix/copyright \
  usr/share/doc/quarrix/changelog.gz usr/share/bash-completion/completions/quarrix \
  usr/share/zsh/vendor-completions/_quarrix usr/share/fish/vendor_completions.d/quarrix.fish; do
  [ -f "$work/deb/$file" ] || fail "the package has no $file"
done
[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = "Package: quarrix Version: $version Architecture: amd64 " ] ||
  fail "the package's control names [$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')]"
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>= ' || fail "the package's Depends [$(dpkg-deb -f "$deb" Depends)] names no libc6 version"
# Lintian, as a Debian developer runs it: no error and no warning.
lintian --tag-display-limit 0 --info "$deb" >"$work/lintian.log" 2>&1
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings on the package"
grep -q 'hardening-no' "$work/lintian.log" && fail "lintian finds the program built without hardening: $(grep hardening-no "$work/lintian.log")"

echo "-- the checksums"
(cd "$release" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not match the release files"
[ "$(cut -d ' ' -f 3 "$release/SHA256SUMS" | LC_ALL=C sort | tr '\n' ' ')" = "$(cd "$release" && ls | grep -v '^SHA256SUMS$' | LC_ALL=C sort | tr '\n' ' ')" ] ||
  fail "SHA256SUMS lists [$(cut -d ' ' -f 3 "$release/SHA256SUMS" | tr '\n' ' ')], not every release file"

echo "-- the installer under Wine"
export QUARRIX_WINEPREFIX="$work/wineprefix"
export QUARRIX_WINE_TMPDIR="$work/winetmp"
wineserver_of_prefix() { WINEPREFIX="$QUARRIX_WINEPREFIX" TMPDIR="$QUARRIX_WINE_TMPDIR" wineserver "$@"; }
# No window manager and no sound device under Xvfb.
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$wine_run" reg add 'HKCU\Software\Wine\Drivers' /v Audio /d "" /f >/dev/null 2>&1
drive_c="$QUARRIX_WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Quarrix"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
shortcut() { find "$drive_c" -name Quarrix.lnk 2>/dev/null; }
readme_shortcut() { find "$drive_c" -name 'Quarrix README.lnk' 2>/dev/null; }
# The system PATH, as a new process gets it.
system_path() {
  "$wine_run" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
on_path() { system_path | tr ';' '\n' | grep -qix 'C:\\Program Files\\Quarrix\\\{0,1\}'; }
# The Programs and Features entries of Quarrix: "DisplayVersion Publisher" per entry.
entries() {
  "$wine_run" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
    function value() { v = $0; sub(/^ *[^ ]+ +REG_SZ +/, "", v); return v }
    /^HKEY/ { if (name == "Quarrix") print version " " publisher; name = version = publisher = "" }
    $1 == "DisplayName" { name = value() }
    $1 == "DisplayVersion" { version = value() }
    $1 == "Publisher" { publisher = value() }
    END { if (name == "Quarrix") print version " " publisher }'
}
# msiexec ACTION PACKAGE, then the prefix's wineserver is stopped, which writes the registry
# out (waiting for it with -w would sit out the server's persistence time).
msi() {
  (cd "$(dirname "$2")" && "$wine_run" msiexec "$1" "$(basename "$2")" /qn) >/dev/null 2>&1
  status=$?
  wineserver_of_prefix -k
  return $status
}

msi /i "$release/quarrix-$version-win64.msi" || fail "msiexec /i exited with status $status"
[ "$(cd "$installed" 2>/dev/null && ls | tr '\n' ' ')" = "$shipped " ] ||
  fail "Program Files\\Quarrix holds [$(ls "$installed" 2>/dev/null | tr '\n' ' ')], not [$shipped ]"
[ -n "$(shortcut)" ] || fail "no Start-menu shortcut Quarrix.lnk"
[ -n "$(readme_shortcut)" ] || fail "no Start-menu shortcut to the README"
[ "$(entries)" = "$version Quarrix Software Team" ] || fail "Programs and Features shows [$(entries)]"
on_path || fail "the system PATH [$(system_path)] does not hold C:\Program Files\Quarrix"
wineserver_of_prefix -k

# The installed program, started by its Windows path, opens its frame; it finds KOBALTX1.DLL
# only beside itself (without it, it would not start at all).
(cd "$work" && exec "$wine_run" 'C:\Program Files\Quarrix\QUARRIX.EXE') >/dev/null 2>&1 &
program=$!
frame=""
for _ in $(seq 60); do
  frame=$(xdotool search --onlyvisible --name '^Quarrix File Search Utility$' 2>/dev/null | head -n 1)
  [ -n "$frame" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.5
done
[ -n "$frame" ] || fail "the installed QUARRIX.EXE showed no frame"
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
wineserver_of_prefix -k
# The installed command line runs from its Windows path too.
cli_version=$(cd "$work" && "$wine_run" 'C:\Program Files\Quarrix\QRXCLI.EXE' --version 2>/dev/null)
[ "$cli_version" = "quarrix $version" ] || fail "the installed QRXCLI.EXE --version printed '$cli_version'"
wineserver_of_prefix -k
# ... and by its name alone in a console, found on the PATH.
cli_version=$(cd "$work" && "$wine_run" cmd /c 'qrxcli --version' 2>/dev/null | tr -d '\r')
[ "$cli_version" = "quarrix $version" ] || fail "qrxcli --version in a console printed '$cli_version'"
wineserver_of_prefix -k

# A newer package of the same files replaces the installed one: one entry, the new version.
newer="$version.1"
mkdir -p "$work/newer"
(cd "$work/zip" && wixl -a x64 -D Version="$newer" -D SourceDir=. -o "$work/newer/quarrix-$newer-win64.msi" \
  "$source_root/tools/release/quarrix.wxs") >"$work/newer/wixl.log" 2>&1 || fail "wixl could not build the newer package"
sh "$source_root/tools/release/system_path.sh" "$work/newer/quarrix-$newer-win64.msi" || fail "msibuild could not add PATH to the newer package"
msi /i "$work/newer/quarrix-$newer-win64.msi" || fail "msiexec /i of the newer package exited with status $status"
[ "$(entries)" = "$newer Quarrix Software Team" ] || fail "after the upgrade Programs and Features shows [$(entries)]"
[ "$(cd "$installed" 2>/dev/null && ls | tr '\n' ' ')" = "$shipped " ] || fail "after the upgrade Program Files\\Quarrix holds [$(ls "$installed" 2>/dev/null | tr '\n' ' ')]"

msi /x "$work/newer/quarrix-$newer-win64.msi" || fail "msiexec /x exited with status $status"
[ -e "$installed" ] && fail "Program Files\\Quarrix is still there after uninstalling: [$(ls "$installed" | tr '\n' ' ')]"
[ -n "$(shortcut)" ] && fail "the Start-menu shortcut is still there: $(shortcut)"
[ -n "$(find "$drive_c" -path '*Start Menu*' -name Quarrix 2>/dev/null)" ] && fail "the Start-menu folder Quarrix is still there"
[ -n "$(entries)" ] && fail "Programs and Features still shows [$(entries)]"
[ -n "$(readme_shortcut)" ] && fail "the README's shortcut is still there: $(readme_shortcut)"
on_path && fail "the system PATH still holds the install folder: [$(system_path)]"
wineserver_of_prefix -k

[ "$failures" -eq 0 ] && echo "the release files of Quarrix $version passed"
exit "$failures"
