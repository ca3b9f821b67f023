#!/bin/sh
# The completions the build writes load in bash (and in zsh and fish where they are installed;
# zsh's are driven on a pseudo-terminal, as a Tab of a user drives them) and offer what the
# option table holds: the commands, every option of a command's --help, the values of --sort,
# the fields and joins of a query, and for --folder the folder names of the INDEX on the line, a
# name with blanks as one word.
# Usage: completions_test.sh QUARRIX COMPLETIONS_DIRECTORY WORK_DIRECTORY
quarrix=$1
completions=$2
work=$3
. "$(dirname "$0")/../script_support.sh"
work=$(fresh_directory "$work")
PATH=$(cd "$(dirname "$quarrix")" && pwd):$PATH
LC_ALL=C
export PATH LC_ALL
# A cabinet of two folders, one with a blank in its name: the index's 20-byte header, then a
# 30-byte record per folder (the directory reference in bytes 0-10, the display name from 11).
record() { printf '%-11s%-19s' "$1" "$2" | tr ' ' '\000' | sed "s/$(printf '\001')/ /g"; }
{
  printf '%20s' '' | tr ' ' '\000'
  record CLUB "Club$(printf '\001')Meetings"
  record NEWS News
} >"$work/cabinet.dat"
index=$work/cabinet.dat
[ "$(quarrix folders "$index" | cut -f 1 | head -n 2 | tr '\n' '|')" = "Club Meetings|News|" ] ||
  fail "the test's cabinet lists [$(quarrix folders "$index" | tr '\n' '|')]"

# The candidates bash offers for the words given, the last one being completed.
bash_offers() {
  bash -c '. "$0"; COMP_WORDS=(quarrix "$@"); COMP_CWORD=$#; _quarrix; [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' \
    "$completions/quarrix" "$@" | sort | tr '\n' ' '
}
# The long options a command's --help lists, sorted as the candidates are.
help_options() { quarrix "$@" --help | grep -oE -- '^ +(-[a-zA-Z0-9], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort | tr '\n' ' '; }
expect() {
  [ "$2" = "$3" ] || fail "$1: offered [$2], not [$3]"
}

expect "bash, the commands" "$(bash_offers '')" "--generate --help --version -V -h cache export folders search show "
for command in folders search show export cache; do
  expect "bash, the options of $command" "$(bash_offers "$command" -- | tr ' ' '\n' | grep -- '^--' | sort | tr '\n' ' ')" \
    "$(help_options "$command")"
done
expect "bash, the short options of search" "$(bash_offers search - | tr ' ' '\n' | grep -E -- '^-[^-]' | tr '\n' ' ')" \
  "-0 -c -h -j -l "
expect "bash, --sort" "$(bash_offers search "$index" --sort '')" "date none path "
expect "bash, --format" "$(bash_offers export "$index" --format '')" "csv eml jsonl maildir mbox "
expect "bash, --folder" "$(bash_offers search "$index" --folder '')" 'Basket\ -\ IN Basket\ -\ OUT Club\ Meetings News '
expect "bash, --folder after the options" "$(bash_offers search -j 2 --sort path "$index" -c --folder N)" "News "
expect "bash, a FIELD" "$(bash_offers search "$index" --case '')" \
  "author-address author-name recipient-address recipient-name subject text "
expect "bash, a JOIN" "$(bash_offers search "$index" subject x a)" "and "
expect "bash, no word for a PATTERN" "$(bash_offers search "$index" subject '')" ""
expect "bash, --generate" "$(bash_offers --generate complete-)" "complete-bash complete-fish complete-zsh "

if command -v fish >/dev/null 2>&1; then
  fish_offers() { fish -c "source '$completions/quarrix.fish'; complete -C '$1'" | cut -f 1 | sort | tr '\n' ' '; }
  expect "fish, the options of search" "$(fish_offers 'quarrix search --' | tr ' ' '\n' | grep -- '^--' | sort | tr '\n' ' ')" \
    "$(help_options search)"
  expect "fish, --folder" "$(fish_offers "quarrix search $index --folder ")" "Basket - IN Basket - OUT Club Meetings News "
  expect "fish, --sort" "$(fish_offers 'quarrix search --sort ')" "date none path "
else
  echo "fish is not installed: its completions are not tried"
fi
if command -v zsh >/dev/null 2>&1; then
  # Loaded as zsh loads a package's completions: from a directory on fpath, by compinit.
  loaded=$(zsh -fc "fpath=('$completions' \$fpath); autoload -Uz compinit; compinit -u -d '$work/zcompdump'; print -r -- \$_comps[quarrix]" 2>&1)
  expect "zsh, the function for quarrix" "$loaded" "_quarrix"
  zsh -n "$completions/_quarrix" || fail "zsh finds the script malformed"
  # Driven as a user drives it: an interactive zsh on a pseudo-terminal (zpty) is given a line and
  # a Tab; compadd, wrapped, prints each candidate it is given before adding it.
  cat >"$work/offers.zsh" <<'EOF_ZSH'
zmodload zsh/zpty || exit 2
zpty shell zsh -f -i
step() { zpty -w shell "$1; print QRX\${:-READY}"; zpty -r shell out '*QRXREADY*' || exit 2; }
step "PS1=''; fpath=('$1' \$fpath); autoload -Uz compinit; compinit -u -D"
step "compadd() { local -a m; builtin compadd -O m \"\$@\"; (( \$#m )) && print -rl -- QRX\${:-OFFER}:\${^m} >/dev/tty; builtin compadd \"\$@\"; }"
sleep 0.2
zpty -w -n shell "$2"$'\t'
zpty -w shell $'\C-u print QRX${:-DONE}'
zpty -r shell out '*QRXDONE*' || exit 2
zpty -d shell
print -r -- "$out" | tr -d '\r' | grep -ao 'QRXOFFER:[^[:cntrl:]]*' | sed 's/^QRXOFFER://'
EOF_ZSH
  # The candidates zsh offers for a line, sorted, a '|' after each.
  zsh_offers() { timeout 30 zsh -f "$work/offers.zsh" "$completions" "$1" | sort -u | tr '\n' '|'; }
  expect "zsh, the commands" "$(zsh_offers 'quarrix ')" "cache|export|folders|search|show|"
  for command in search export; do
    expect "zsh, the options of $command" "$(zsh_offers "quarrix $command --" | tr '|' '\n' | grep -- '^--' | tr '\n' ' ')" \
      "$(help_options "$command")"
  done
  expect "zsh, --sort" "$(zsh_offers "quarrix search $index --sort ")" "date|none|path|"
  expect "zsh, --format" "$(zsh_offers "quarrix export $index --format ")" "csv|eml|jsonl|maildir|mbox|"
  expect "zsh, --folder" "$(zsh_offers "quarrix search $index --folder ")" "Basket - IN|Basket - OUT|Club Meetings|News|"
  expect "zsh, a FIELD" "$(zsh_offers "quarrix search $index --case ")" \
    "author-address|author-name|recipient-address|recipient-name|subject|text|"
else
  echo "zsh is not installed: its completions are not tried"
fi
[ "$failures" -eq 0 ] && echo "the completions offer the commands, options, values, fields and folders"
exit "$failures"
