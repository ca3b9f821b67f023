#!/bin/sh
# The release files as a user gets them: the zip holds exactly the shipped files (texts with
# CR LF, a program that needs no DLL but KOBALTX1.DLL and the system's); under Wine the MSI
# installs into Program Files\Quarrix with its Start-menu shortcut and its Programs and Features
# entry, the installed program opens its frame, a newer package replaces it, and uninstalling
# removes every file; the tarball's quarrix prints the version and needs no library beyond the
# C and C++ run-time (liburing is linked in).
# Runs under a display (xvfb-run). Usage:
#   release_test.sh RELEASE_DIR VERSION WINE_RUN WORK_DIR
# RELEASE_DIR holds the files of tools/release.sh; WINE_RUN is a build's wine-run.sh.
release=$(cd "$1" && pwd)
version=$2
wine_run=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$4
source_root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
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
[ "$(cd "$unpacked" && ls | tr '\n' ' ')" = "LICENSE quarrix quarrix.1 " ] || fail "the tarball holds [$(ls "$unpacked" | tr '\n' ' ')]"
[ "$("$unpacked/quarrix" --version)" = "quarrix $version" ] || fail "quarrix --version printed '$("$unpacked/quarrix" --version)'"
# It needs the C and C++ run-time libraries only: liburing is linked in statically.
for library in $(readelf -d "$unpacked/quarrix" | sed -n 's/^.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
  case "$library" in
    libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.*) ;;
    *) fail "the tarball's quarrix needs $library beyond the C and C++ run-time libraries" ;;
  esac
done
MANWIDTH=80 man -l "$unpacked/quarrix.1" 2>/dev/null | grep -q "^EXIT STATUS$" || fail "man -l quarrix.1 shows no EXIT STATUS"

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
[ "$(entries)" = "$version Quarrix Software Team" ] || fail "Programs and Features shows [$(entries)]"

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

# A newer package of the same files replaces the installed one: one entry, the new version.
newer="$version.1"
mkdir -p "$work/newer"
(cd "$work/zip" && wixl -a x64 -D Version="$newer" -D SourceDir=. -o "$work/newer/quarrix-$newer-win64.msi" \
  "$source_root/tools/release/quarrix.wxs") >"$work/newer/wixl.log" 2>&1 || fail "wixl could not build the newer package"
msi /i "$work/newer/quarrix-$newer-win64.msi" || fail "msiexec /i of the newer package exited with status $status"
[ "$(entries)" = "$newer Quarrix Software Team" ] || fail "after the upgrade Programs and Features shows [$(entries)]"
[ "$(cd "$installed" 2>/dev/null && ls | tr '\n' ' ')" = "$shipped " ] || fail "after the upgrade Program Files\\Quarrix holds [$(ls "$installed" 2>/dev/null | tr '\n' ' ')]"

msi /x "$work/newer/quarrix-$newer-win64.msi" || fail "msiexec /x exited with status $status"
[ -e "$installed" ] && fail "Program Files\\Quarrix is still there after uninstalling: [$(ls "$installed" | tr '\n' ' ')]"
[ -n "$(shortcut)" ] && fail "the Start-menu shortcut is still there: $(shortcut)"
[ -n "$(find "$drive_c" -path '*Start Menu*' -name Quarrix 2>/dev/null)" ] && fail "the Start-menu folder Quarrix is still there"
[ -n "$(entries)" ] && fail "Programs and Features still shows [$(entries)]"
wineserver_of_prefix -k

[ "$failures" -eq 0 ] && echo "the release files of Quarrix $version passed"
exit "$failures"
