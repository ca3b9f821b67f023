#!/bin/sh
# Times `quarrix search` on a large generated cabinet against `rg -j1 -F -c` on the same folders
# and against the floor (read_floor: list, open, read and close every file), page cache warm,
# and prints the ratios; then the peak memory of a search over 1, 10 and 40 folders.
#
# usage: bench/run.sh [HOST_BUILD_DIR [CABINET_DIR]]
#   HOST_BUILD_DIR  a host build of this tree (default build-bench-host, configured and built
#                   here when missing)
#   CABINET_DIR     where the cabinet is generated once (default HOST_BUILD_DIR/bench-cabinet)
# RUNS=N sets the timed runs per command (default 7); the best of them is taken.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench-host}
cabinet=${2:-$build/bench-cabinet}
runs=${RUNS:-7}

if [ ! -x "$build/cli/quarrix" ] || [ ! -x "$build/bench/read_floor" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target quarrix make_bench_cabinet read_floor >/dev/null
fi
command -v rg >/dev/null || { echo "rg is missing: apt-get install ripgrep" >&2; exit 1; }
if [ ! -f "$cabinet/CAB/cabinet.dat" ]; then
  echo "generating the cabinet in $cabinet"
  "$build/bench/make_bench_cabinet" "$cabinet"
  mkdir -p "$cabinet/basket.in" "$cabinet/basket.out"
fi

quarrix="$build/cli/quarrix"
floor="$build/bench/read_floor"
index="$cabinet/CAB/cabinet.dat"
folders=$(ls -d "$cabinet"/CAB/BENCH*)
files=$(find "$cabinet/CAB" -type f | wc -l)
bytes=$(du -sb "$cabinet/CAB" | cut -f1)
echo "cabinet: $files files, $((bytes / 1048576)) MiB, $(echo "$folders" | wc -l) folders"

# Warm the page cache.
"$floor" $folders >/dev/null
"$floor" $folders >/dev/null

now() { date +%s%N; }
# best_of NAME COMMAND...: the best wall time of $runs runs, in nanoseconds, into best_NAME.
best_of() {
  name=$1
  shift
  best=
  i=0
  while [ $i -lt "$runs" ]; do
    start=$(now)
    "$@" >/dev/null 2>&1 || [ $? -eq 1 ]
    took=$(($(now) - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    i=$((i + 1))
  done
  eval "best_$name=$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

best_of floor "$floor" $folders
best_of rg_text rg -j1 -F -c quarterly $folders
best_of rg_subject rg -j1 -F -c "Ferry times" $folders
best_of text "$quarrix" search "$index" text quarterly
best_of subject "$quarrix" search "$index" subject "ferry times"
best_of two "$quarrix" search "$index" text quarterly and author-name smith

echo
echo "ratios (best of $runs, lower is faster)"
printf '%-48s %8s %8s\n' "" "/floor" "/rg -j1"
printf '%-48s %8s %8s\n' "quarrix search text quarterly" "$(ratio "$best_text" "$best_floor")" "$(ratio "$best_text" "$best_rg_text")"
printf '%-48s %8s %8s\n' "quarrix search subject 'ferry times'" "$(ratio "$best_subject" "$best_floor")" "$(ratio "$best_subject" "$best_rg_subject")"
printf '%-48s %8s %8s\n' "quarrix search text quarterly and author-name smith" "$(ratio "$best_two" "$best_floor")" "$(ratio "$best_two" "$best_rg_text")"
printf '%-48s %8s\n' "rg -j1 -F -c quarterly" "$(ratio "$best_rg_text" "$best_floor")"

echo
echo "peak memory of quarrix search text quarterly (KiB), by folders searched"
for count in 1 10 40; do
  set --
  n=1
  while [ $n -le $count ]; do
    set -- "$@" --folder "$(printf 'Bench folder %03d' $n)"
    n=$((n + 1))
  done
  kib=$( { /usr/bin/time -f %M "$quarrix" search "$index" "$@" text quarterly >/dev/null; } 2>&1 | tail -1)
  printf '%3d folders: %s\n' "$count" "$kib"
done
