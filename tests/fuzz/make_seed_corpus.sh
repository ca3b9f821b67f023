#!/bin/sh
# Writes the seed corpus of the fuzz targets from a run of the demo-cabinet generator: its
# cabinet.dat, and one file of each kind it writes (by its first six bytes and its record
# type byte), thread files included. Usage: make_seed_corpus.sh MAKE_DEMO_CABINET
set -e
here=$(cd "$(dirname "$0")" && pwd)
generator=$1
[ -x "$generator" ] || { echo "usage: $0 PATH/TO/make_demo_cabinet" >&2; exit 2; }
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
"$generator" "$demo"
rm -rf "$here/corpus"
mkdir -p "$here/corpus/cabinet_index" "$here/corpus/message_file"
cp "$demo/CAB/cabinet.dat" "$here/corpus/cabinet_index/cabinet.dat"
find "$demo" -type f ! -name cabinet.dat | sort | while read -r file; do
  signature=$(head -c 6 "$file" | od -An -tx1 | tr -d ' \n')
  type=$(od -An -tx1 -j9 -N1 "$file" | tr -d ' \n')
  name="$signature-$type"
  [ -e "$here/corpus/message_file/$name" ] || cp "$file" "$here/corpus/message_file/$name"
done
