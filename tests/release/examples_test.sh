#!/bin/sh
# The examples of the README, the manual page and every --help, run on the demo cabinet as a
# user would run them:
# - README: every "$ " line of an indented block runs (bash, in the directory that holds the
#   demo's CAB, which the README calls /home/me) and prints exactly the lines under it; the
#   README's synopsis is the one `quarrix --help` prints;
# - manual page (EXAMPLES) and --help ("Examples:"): every command runs with the demo cabinet
#   as ~/client, exits 0 and prints something, or writes the file it names.
# Usage: examples_test.sh QUARRIX MAKE_DEMO_CABINET README MANUAL_PAGE WORK_DIRECTORY
quarrix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
maker=$2
readme=$3
page=$4
work=$5
. "$(dirname "$0")/../script_support.sh"
work=$(fresh_directory "$work")
mkdir -p "$work/bin"
ln -s "$quarrix" "$work/bin/quarrix"
export PATH="$work/bin:$PATH" LC_ALL=C.UTF-8

# A fresh demo cabinet at $1, also as its ~/client.
fresh_home() {
  rm -rf "$1"
  "$maker" "$1" >/dev/null || fail "make_demo_cabinet $1 failed"
  ln -s "$1" "$1/client"
}

echo "-- the README"
fresh_home "$work/readme"
# "COMMAND<TAB>EXPECTED LINE<TAB>..." per example, the lines without their indentation.
awk '
  function flush() { if (command != "") print command expected; command = ""; expected = "" }
  /^    \$ / { flush(); command = substr($0, 7); next }
  command != "" && /^    / { expected = expected "\037" substr($0, 5); next }
  { flush() }
  END { flush() }' "$readme" >"$work/readme-examples"
[ -s "$work/readme-examples" ] || fail "no examples found in $readme"
count=0
while IFS= read -r example; do
  command=${example%%$(printf '\037')*}
  expected=$(printf '%s' "$example" | cut -s -d "$(printf '\037')" -f 2- | tr '\037' '\n')
  got=$(cd "$work/readme" && HOME="$work/readme" bash -c "$command" 2>&1 | sed "s#$work/readme#/home/me#g")
  [ "$got" = "$expected" ] || fail "README: '$command' printed
$got
and not
$expected"
  count=$((count + 1))
done <"$work/readme-examples"
# The synopsis: the usage lines of `quarrix --help` without "usage: ", indented by four.
synopsis=$(quarrix --help | sed -n '1,/quarrix export/p;/quarrix export/,/INDEX \[TERM/p' | uniq |
  sed 's/^usage: /       /; s/^       /    /')
grep -qF -- "$(printf '%s\n' "$synopsis" | head -n 1)" "$readme" &&
  awk -v want="$synopsis" 'BEGIN { n = split(want, lines, "\n") }
    $0 == lines[1] { for (i = 2; i <= n; i++) { if ((getline line) <= 0 || line != lines[i]) exit 1 } found = 1; exit 0 }
    END { exit !found }' "$readme" || fail "the README's synopsis is not the one quarrix --help prints:
$synopsis"

# Runs the example "$2" (from "$1"): exit 0, and output or the --out file it names.
run_example() {
  out=$(cd "$work/home" && HOME="$work/home" bash -c "$2" 2>"$work/stderr")
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$1: '$2' exited with $status: $(head -n 3 "$work/stderr")"
  elif [ -z "$out" ] && ! grep -q " written to " "$work/stderr"; then
    fail "$1: '$2' printed nothing"
  fi
  count=$((count + 1))
}

echo "-- the manual page"
fresh_home "$work/home"
# Each .EX block is one script, its roff escapes undone.
sed -n '/^\.EX$/,/^\.EE$/p' "$page" | sed 's/\\-/-/g; s/\\e/\\/g' | awk -v dir="$work" '
  /^\.EX$/ { file = sprintf("%s/page-example-%02d", dir, ++n); printf "" >file; next }
  /^\.EE$/ { close(file); next }
  { print >>file }'
ls "$work"/page-example-* >/dev/null 2>&1 || fail "no examples found in $page"
for example in "$work"/page-example-*; do
  run_example "the manual page" "$(cat "$example")"
done

echo "-- the help of every command"
for command in folders search show export; do
  fresh_home "$work/home"
  quarrix "$command" --help | sed -n '/^Examples:$/,$p' | sed -n 's/^  \(quarrix .*\)$/\1/p' >"$work/help-examples"
  [ -s "$work/help-examples" ] || fail "quarrix $command --help shows no examples"
  while IFS= read -r example; do
    run_example "quarrix $command --help" "$example"
  done <"$work/help-examples"
done
[ "$failures" -eq 0 ] && echo "$count examples of the README, the manual page and the help give what they show"
exit "$failures"
