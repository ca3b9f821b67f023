#!/bin/sh
# The manual page renders without warnings and has an entry for every command and option that
# the program's own help names, so a new option cannot ship undocumented.
# Usage: manual_page_test.sh QUARRIX MANUAL_PAGE
quarrix=$1
page=$2
failures=0

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "FAIL: man warns about $page:"
  echo "$warnings"
  failures=$((failures + 1))
fi
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS" EXAMPLES; do
  printf '%s\n' "$rendered" | grep -qx "$section" || { echo "FAIL: no section $section"; failures=$((failures + 1)); }
done

commands=$("$quarrix" --help | sed -n 's/^.*quarrix \([a-z][a-z-]*\) .*$/\1/p')
[ -n "$commands" ] || { echo "FAIL: no commands in quarrix --help"; failures=$((failures + 1)); }
help=$("$quarrix" --help; for command in $commands; do "$quarrix" "$command" --help; done)
for command in $commands; do
  # A subsection per command, headed by its name.
  printf '%s\n' "$rendered" | grep -qE "^   $command( |$)" || { echo "FAIL: no subsection for '$command'"; failures=$((failures + 1)); }
done
# Each option line of a help ("  -c, --count", "      --json"): an entry that begins with the
# option as the help writes it, its short form first when it has one.
for option in $(printf '%s\n' "$help" | sed -n 's/^  *\(-[a-zA-Z0-9], \)\{0,1\}\(--[a-z][a-z-]*\).*$/\1\2/p' | tr -d ' ' | sort -u); do
  entry=$(printf '%s' "$option" | sed 's/,/, /')
  printf '%s\n' "$rendered" | grep -qE -- "^ +$entry( |$)" || { echo "FAIL: no entry for '$entry'"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "the manual page covers: $(echo $commands) and every option"
exit "$failures"
