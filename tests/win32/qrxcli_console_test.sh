#!/bin/sh
# QRXCLI.EXE's text under Wine: arguments taken as Unicode from the wide command line, output
# as UTF-8 bytes when redirected to a file, and as characters through WriteConsoleW on a console
# (a pseudo-terminal, which Wine makes a console of): "€", accents and all, never "?" as a
# console code page such as 437 would have them. It names itself qrxcli in its usage.
# usage: qrxcli_console_test.sh WINE_RUN QRXCLI WORK_DIRECTORY
wine_run=$1
qrxcli=$2
work=$3
. "$(dirname "$0")/../script_support.sh"
work=$(fresh_directory "$work")
mkdir -p "$work/CAB/CAFES" "$work/basket.in" "$work/basket.out"
export LC_ALL=C.UTF-8
# A cabinet of one folder "Cafés" (Windows-1252) holding one message: record type 5, sent
# 5 March 1996, subject "Crème € 10", author "Zoë", text "café".
{
  printf '%20s' '' | tr ' ' '\000'
  printf 'CAFES\0\0\0\0\0\0Caf\351s\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
} >"$work/CAB/cabinet.dat"
{
  printf 'VIS000\000\042\000\005\000\000\000\005\003\032\000\000\000\000\000\000\000\000\000\000'
  printf '\012Cr\350me \200 10\003Zo\353\001z'
  printf 'caf\351\r\n'
} >"$work/CAB/CAFES/M1.MSG"
index="Z:$(printf '%s' "$work/CAB/cabinet.dat" | tr / '\\')"
row_start="$(printf 'Caf\303\251s\tZo\303\253\tCr\303\250me \342\202\254 10\t05/03/1996 (Snd)\t')"

"$wine_run" "$qrxcli" search "$index" --folder Cafés subject crème >"$work/redirected" 2>"$work/redirected.err"
status=$?
[ "$status" -eq 0 ] || fail "the redirected search exited with $status: $(cat "$work/redirected.err")"
case "$(cat "$work/redirected")" in
  "$row_start"*) ;;
  *) fail "the redirected row is [$(od -c "$work/redirected" | head -n 3)], not UTF-8 from [$row_start]" ;;
esac

# On a console the row is written as characters; Wine shows them on the terminal in its UTF-8.
script -qec "'$wine_run' '$qrxcli' search '$index' subject crème" /dev/null >"$work/console" 2>&1
for text in "Cafés" "Zoë" "Crème € 10"; do
  grep -q "$text" "$work/console" || fail "the console shows no '$text': [$(od -c "$work/console" | head -n 4)]"
done

usage=$("$wine_run" "$qrxcli" search --help 2>/dev/null | head -n 1)
case "$usage" in
  "usage: qrxcli search "*) ;;
  *) fail "QRXCLI.EXE's usage reads [$usage]" ;;
esac
[ "$failures" -eq 0 ] && echo "QRXCLI.EXE takes and shows Unicode text, redirected and on a console"
exit "$failures"
