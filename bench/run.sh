#!/bin/sh
# The search benchmark: every ratio in one run, on a large generated cabinet, page cache warm.
#  - `quarrix search` (one thread) against the floor (read_floor: list, open, read and close every
#    file, one thread, openat, a page-aligned buffer) and against `rg -j1 -F -c` and
#    `rg -j1 -a -F -c`, for three queries; and against the floor of its own way of reading
#    (batched_floor: the same files read through dosfs::FileSequence, in io_uring batches), which
#    leaves what the search adds to its reading;
#  - `quarrix search --threads N` against `rg -jN -F -c` and `rg -jN -a -F -c`, N = 1, 2, 4, all;
#  - `quarrix export` of the whole cabinet to mbox (and jsonl) against a search of it, on one
#    thread and on all; the floor of an export (read_floor, then dd writing as many bytes as the
#    mbox holds) against the search and the export; its peak memory;
#  - the peak memory of a search over 1, 10 and 40 folders, on one thread and on all; and of one
#    folder of 40,000 files whose rows are read slowly, on 1, 4 and all threads (bounded by the
#    threads, not by the folder);
#  - under Wine and Xvfb: the search window's Search (pressed until the progress dialog is gone)
#    against the engine alone under Wine, for a query of about 2,000 rows and one of over 10,000;
#  - the pack: a repeated search answered from it against a --no-cache search, natively and with
#    QRXCLI.EXE under Wine; the first search (which writes it) against a --no-cache one; the peak
#    memory of both; the window's repeated search under Wine, in milliseconds.
# Every line but the pack's runs without the pack (QUARRIX_CACHE=off); the pack's keep theirs in
# HOST_BUILD_DIR/bench-cache.
# Each ratio is the median of interleaved pairs (A B A B ...) with their min-max; lower is faster.
# Every timed command is pinned with taskset to the CPUs that were least loaded when the bench
# began, among those it was started on (`taskset -c 12-14 sh bench/run.sh` times on 12-14 only);
# the load is printed first and last. Ratios only: absolute times depend on the machine.
#
# usage: bench/run.sh [HOST_BUILD_DIR [CABINET_DIR [WIN32_BUILD_DIR]]]
#   HOST_BUILD_DIR   a host build of this tree (default build-bench-host; configured as Release and
#                    built here when its programs are missing)
#   CABINET_DIR      where the cabinet is generated once (default HOST_BUILD_DIR/bench-cabinet)
#   WIN32_BUILD_DIR  a Windows build of this tree (default build-bench-win32; configured and built
#                    here when missing; the Wine lines are left out when mingw, wine or xvfb-run is)
# PAIRS=N pairs per ratio (default 9); WINE_PAIRS=N for the Wine lines (default 5: a Wine run
# varies by a third from one to the next); PACK_ONLY=1 runs the pack's lines alone, EXPORT_ONLY=1
# the export's.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench-host}
cabinet=${2:-$build/bench-cabinet}
win32=${3:-$root/build-bench-win32}
pairs=${PAIRS:-9}
export QUARRIX_CACHE=off
wine_pairs=${WINE_PAIRS:-5}

if [ ! -x "$build/cli/quarrix" ] || [ ! -x "$build/bench/read_floor" ] || [ ! -x "$build/bench/batched_floor" ] ||
  [ ! -x "$build/bench/make_bench_cabinet" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j8 --target quarrix make_bench_cabinet read_floor batched_floor >/dev/null
fi
command -v rg >/dev/null || { echo "rg is missing: apt-get install ripgrep" >&2; exit 1; }
command -v taskset >/dev/null || { echo "taskset is missing: apt-get install util-linux" >&2; exit 1; }
if [ ! -f "$cabinet/CAB/cabinet.dat" ]; then
  echo "generating the cabinet in $cabinet"
  "$build/bench/make_bench_cabinet" "$cabinet"
  mkdir -p "$cabinet/basket.in" "$cabinet/basket.out"
fi

# Absolute paths: Wine reaches the cabinet on drive Z:.
build=$(cd "$build" && pwd)
cabinet=$(cd "$cabinet" && pwd)
quarrix="$build/cli/quarrix"
floor="$build/bench/read_floor"
batched="$build/bench/batched_floor"
index="$cabinet/CAB/cabinet.dat"
folders=$(ls -d "$cabinet"/CAB/BENCH* | tr '\n' ' ')
files=$(find "$cabinet/CAB" -type f | wc -l)
bytes=$(du -sb "$cabinet/CAB" | cut -f1)
all=$(nproc)

# The CPUs this script was started on ("0-3,8" in /proc/self/status), one number each.
allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' '\n' |
  awk -F- '{ last = NF > 1 ? $2 : $1; for (cpu = $1; cpu <= last; cpu++) printf "%d ", cpu }')
# The allowed CPUs by their load over one second, least loaded first.
cpus_by_load() {
  a=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  b=$(grep '^cpu[0-9]' /proc/stat)
  printf '%s\n%s\n' "$a" "$b" | awk -v allowed="$allowed" '
    BEGIN { split(allowed, list, " "); for (i in list) mayUse["cpu" list[i]] = 1 }
    !($1 in mayUse) { next }
    { busy = $2 + $3 + $4 + $7 + $8; total = busy + $5 + $6
      if ($1 in first) printf "%d %s\n", 1000 * (busy - firstBusy[$1]) / (total - first[$1] + 1), substr($1, 4)
      else { first[$1] = total; firstBusy[$1] = busy } }' | sort -n | awk '{ print $2 }' | tr '\n' ' '
}
least=$(cpus_by_load)
# The N least loaded CPUs, as taskset takes them.
cpus() { echo $least | tr ' ' '\n' | head -n "$1" | paste -sd, -; }

echo "cabinet: $files files, $((bytes / 1048576)) MiB, $(echo "$folders" | wc -w) folders; $all CPUs"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); the CPUs it may use, least loaded first: $least"

# Warm the page cache.
"$floor" $folders >/dev/null
"$floor" $folders >/dev/null

now() { date +%s%N; }
# took CPUS COMMAND: the wall time in nanoseconds of COMMAND (one string) pinned to CPUS.
took() {
  start=$(now)
  eval "taskset -c $1 $2" >/dev/null 2>&1 || true
  echo $(($(now) - start))
}
# summary: the median and the min-max of the numbers on standard input.
summary() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                                printf "%5.2f (%.2f-%.2f)", m, v[1], v[NR] }'; }
# pair LABEL CPUS A B [AFTER]: one line, the ratio A / B of $pairs interleaved pairs; AFTER, when
# given, runs untimed after each A and each B (it removes what they wrote).
pair() {
  ratios=$(i=0; while [ $i -lt "$pairs" ]; do
    a=$(took "$2" "$3"); eval "${5:-true}"
    b=$(took "$2" "$4"); eval "${5:-true}"
    awk -v a="$a" -v b="$b" 'BEGIN { print a / b }'
    i=$((i + 1))
  done)
  printf '%-58s %s\n' "$1" "$(echo "$ratios" | summary)"
}

one=$(cpus 1)
q="$quarrix search $index"
wine_index="Z:$(echo "$index" | tr / '\\\\')"
have_wine() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null && command -v xvfb-run >/dev/null
}
if have_wine && [ ! -f "$win32/bin/window_search_bench.exe" -o ! -f "$win32/bin/QRXCLI.EXE" ]; then
  cmake -S "$root" -B "$win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
  cmake --build "$win32" -j8 --target window_search_bench qrxcli >/dev/null
fi

# The pack's lines: the same search through a warm pack and with --no-cache; the first search,
# whose pack is removed after each run.
pack_lines() {
  pack_cache="$build/bench-cache"
  rm -rf "$pack_cache"
  p="env -u QUARRIX_CACHE QUARRIX_CACHE_DIR=$pack_cache $quarrix search $index"
  $p text quarterly >/dev/null
  echo
  echo "the pack (text quarterly), median (min-max) of $pairs pairs"
  for n in 1 "$all"; do
    set -- $(cpus "$n")
    pair "warm pack / --no-cache, --threads $n (taskset -c $1)" "$1" "$p --threads $n text quarterly" \
      "$p --threads $n --no-cache text quarterly"
  done
  set -- $(cpus "$all")
  pair "first search (writes the pack) / --no-cache, --threads $all" "$1" "$p --threads $all text quarterly" \
    "$p --threads $all --no-cache text quarterly" "rm -rf $pack_cache"
  $p text quarterly >/dev/null
  echo "the pack: $(($(cat "$pack_cache"/*.pack | wc -c) / 1048576)) MiB for the cabinet's $((bytes / 1048576)) MiB"
  for n in 1 "$all"; do
    warm=$( { /usr/bin/time -f %M $p --threads "$n" text quarterly >/dev/null; } 2>&1 | tail -1)
    scan=$( { /usr/bin/time -f %M $p --threads "$n" --no-cache text quarterly >/dev/null; } 2>&1 | tail -1)
    echo "peak memory, $n thread(s): warm pack $warm KiB, --no-cache $scan KiB"
  done
  if have_wine; then
    wcpus=$(cpus 2)
    echo "under Wine + Xvfb (taskset -c $wcpus), median (min-max) of $wine_pairs pairs"
    WINE_PAIRS=$wine_pairs WCPUS=$wcpus RUNNER="$win32/wine-run.sh" BENCH="$win32/bin/window_search_bench.exe" \
      CLI="$win32/bin/QRXCLI.EXE" INDEX="$wine_index" CACHE="$pack_cache" xvfb-run -a -s '-screen 0 1024x768x24' sh -c '
        unset QUARRIX_CACHE
        export QUARRIX_CACHE_DIR="$CACHE"
        WINEPREFIX=$(dirname "$RUNNER")/wineprefix TMPDIR=$(dirname "$RUNNER")/winetmp wineserver -k 2>/dev/null || true
        ms() { s=$(date +%s%N); taskset -c "$WCPUS" "$RUNNER" "$@" >/dev/null 2>&1; echo $((($(date +%s%N) - s) / 1000000)); }
        ms "$CLI" search "$INDEX" --threads 1 text quarterly >/dev/null
        taskset -c "$WCPUS" "$RUNNER" "$BENCH" window "$INDEX" 1 quarterly >/dev/null
        i=0
        while [ $i -lt "$WINE_PAIRS" ]; do
          echo "cli $(ms "$CLI" search "$INDEX" --threads 1 text quarterly) $(ms "$CLI" search "$INDEX" --threads 1 --no-cache text quarterly)"
          echo "window $(taskset -c "$WCPUS" "$RUNNER" "$BENCH" window "$INDEX" 1 quarterly | tr -d "\r" | cut -d" " -f2)"
          i=$((i + 1))
        done
        WINEPREFIX=$(dirname "$RUNNER")/wineprefix TMPDIR=$(dirname "$RUNNER")/winetmp wineserver -k' 2>/dev/null |
      awk '$1 == "cli" { cli = cli " " $2 / $3 } $1 == "window" { window = window " " $2 }
           END { print "cli" cli; print "window" window }' |
      while read -r kind values; do
        if [ "$kind" = cli ]; then
          printf '%-58s %s\n' "QRXCLI.EXE warm pack / --no-cache, --threads 1" "$(echo "$values" | tr ' ' '\n' | summary)"
        else
          printf '%-58s %s ms\n' "the window's repeated search (text quarterly)" "$(echo "$values" | tr ' ' '\n' | summary)"
        fi
      done
  fi
}
export_lines() {
  echo "export: the whole cabinet to mbox / a search of it (text quarterly), median (min-max) of $pairs pairs"
  # Each export goes to a new file, removed after it outside the timing: replacing an old export
  # (--force) would time the freeing of its pages too.
  mbox="$build/bench-export.mbox"
  x="$quarrix export $index --format mbox --out $mbox"
  clean="rm -f $mbox $build/bench-export.jsonl $build/bench-write.bin"
  eval "$clean"
  $x --threads 1 >/dev/null 2>&1
  mbox_mib=$(($(stat -c %s "$mbox") / 1048576))
  eval "$clean"
  # The floor of an export: read every file (read_floor) and write as many bytes as the mbox holds.
  write="dd if=/dev/zero of=$build/bench-write.bin bs=1M count=$mbox_mib status=none"
  pair "export mbox --threads 1 / search --threads 1" "$one" "$x --threads 1" "$q --threads 1 text quarterly" "$clean"
  floor_write="sh -c '$floor $folders >/dev/null; $write'"
  pair "floor (read_floor, then dd of $mbox_mib MiB) / search --threads 1" "$one" "$floor_write" \
    "$q --threads 1 text quarterly" "$clean"
  pair "export mbox --threads 1 / that floor" "$one" "$x --threads 1" "$floor_write" "$clean"
  set -- $(cpus "$all")
  pair "export mbox --threads $all / search --threads $all" "$1" "$x --threads $all" "$q --threads $all text quarterly" "$clean"
  pair "dd of $mbox_mib MiB / search --threads $all" "$1" "$write" "$q --threads $all text quarterly" "$clean"
  pair "export jsonl --threads 1 / search --threads 1" "$one" \
    "$quarrix export $index --format jsonl --out $build/bench-export.jsonl --threads 1" "$q --threads 1 text quarterly" "$clean"
  for n in 1 "$all"; do
    /usr/bin/time -f %M -o "$build/bench-export.kib" $x --threads "$n" >/dev/null 2>&1
    echo "peak memory of the mbox export, $n thread(s): $(tail -1 "$build/bench-export.kib") KiB; the mbox: $mbox_mib MiB"
    eval "$clean"
  done
  rm -f "$build/bench-export.kib"
}
if [ -n "$PACK_ONLY" ] || [ -n "$EXPORT_ONLY" ]; then
  if [ -n "$PACK_ONLY" ]; then pack_lines; else export_lines; fi
  echo
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

echo
echo "one thread (taskset -c $one), median (min-max) of $pairs pairs"
pair "text quarterly / floor" "$one" "$q --threads 1 text quarterly" "$floor $folders"
pair "text quarterly / rg -j1 -F -c" "$one" "$q --threads 1 text quarterly" "rg -j1 -F -c quarterly $folders"
pair "text quarterly / rg -j1 -a -F -c" "$one" "$q --threads 1 text quarterly" "rg -j1 -a -F -c quarterly $folders"
pair "subject 'ferry times' / floor" "$one" "$q --threads 1 subject 'ferry times'" "$floor $folders"
pair "subject 'ferry times' / rg -j1 -F -c" "$one" "$q --threads 1 subject 'ferry times'" "rg -j1 -F -c 'Ferry times' $folders"
pair "subject 'ferry times' / rg -j1 -a -F -c" "$one" "$q --threads 1 subject 'ferry times'" "rg -j1 -a -F -c 'Ferry times' $folders"
two="text quarterly and author-name smith"
pair "$two / floor" "$one" "$q --threads 1 $two" "$floor $folders"
pair "$two / rg -j1 -F -c quarterly" "$one" "$q --threads 1 $two" "rg -j1 -F -c quarterly $folders"
pair "$two / rg -j1 -a -F -c quarterly" "$one" "$q --threads 1 $two" "rg -j1 -a -F -c quarterly $folders"
pair "rg -j1 -F -c quarterly / floor" "$one" "rg -j1 -F -c quarterly $folders" "$floor $folders"
pair "text quarterly / batched floor" "$one" "$q --threads 1 text quarterly" "$batched $folders"
pair "batched floor / floor" "$one" "$batched $folders" "$floor $folders"

echo
echo "parallel: text quarterly --threads N, each pinned to the N least loaded CPUs"
# 1, 2, 4 and all of the CPUs it may use, as far as there are that many.
for n in $(printf '%s\n' 1 2 4 "$all" | awk -v all="$all" '$1 <= all && !seen[$1]++'); do
  set -- $(cpus "$n")
  pair "--threads $n / rg -j$n -F -c (taskset -c $1)" "$1" "$q --threads $n text quarterly" "rg -j$n -F -c quarterly $folders"
  pair "--threads $n / rg -j$n -a -F -c" "$1" "$q --threads $n text quarterly" "rg -j$n -a -F -c quarterly $folders"
done

echo
export_lines

echo
echo "peak memory of text quarterly (KiB), by folders searched"
printf '%-12s %10s %10s\n' "" "1 thread" "$all threads"
for count in 1 10 40; do
  set --
  n=1
  while [ $n -le $count ]; do
    set -- "$@" --folder "$(printf 'Bench folder %03d' $n)"
    n=$((n + 1))
  done
  one_kib=$( { /usr/bin/time -f %M "$quarrix" search "$index" "$@" --threads 1 text quarterly >/dev/null; } 2>&1 | tail -1)
  all_kib=$( { /usr/bin/time -f %M "$quarrix" search "$index" "$@" --threads "$all" text quarterly >/dev/null; } 2>&1 | tail -1)
  printf '%3d folders: %10s %10s\n' "$count" "$one_kib" "$all_kib"
done

# One folder of 40,000 files, searched for a word nearly every message holds, its JSON rows read
# only after 5 s: the workers may read no further ahead than the delivery window meanwhile.
large="$build/bench-large-folder"
if [ ! -f "$large/CAB/cabinet.dat" ]; then
  echo "generating one folder of 40,000 files in $large"
  "$build/bench/make_bench_cabinet" "$large" 40000 1 >/dev/null
  mkdir -p "$large/basket.in" "$large/basket.out"
fi
echo "peak memory of one folder of 40,000 files, --json text the, its rows read after 5 s (KiB)"
for n in 1 4 "$all"; do
  /usr/bin/time -f %M -o "$build/bench-large.kib" "$quarrix" search "$large/CAB/cabinet.dat" --folder 'Bench folder 001' \
    --threads "$n" --json text the | (sleep 5; cat >/dev/null)
  printf '%3d thread(s): %10s\n' "$n" "$(tail -1 "$build/bench-large.kib")"
done
rm -f "$build/bench-large.kib"

echo
if have_wine; then
  # Wine sees the cabinet on drive Z:. Each run prints "ROWS MILLISECONDS"; the window and the
  # engine alone run in turn, in one Xvfb session, pinned with wineserver to the two least
  # loaded CPUs.
  wcpus=$(cpus 2)
  echo "under Wine + Xvfb (taskset -c $wcpus): window search / engine alone, median (min-max) of $wine_pairs pairs"
  WINE_PAIRS=$wine_pairs WCPUS=$wcpus RUNNER="$win32/wine-run.sh" BENCH="$win32/bin/window_search_bench.exe" \
    INDEX="$wine_index" xvfb-run -a -s '-screen 0 1024x768x24' sh -c '
      WINEPREFIX=$(dirname "$RUNNER")/wineprefix TMPDIR=$(dirname "$RUNNER")/winetmp wineserver -k 2>/dev/null || true
      for query in "1 quarterly" "3 smith"; do
        i=0
        while [ $i -lt "$WINE_PAIRS" ]; do
          w=$(taskset -c "$WCPUS" "$RUNNER" "$BENCH" window "$INDEX" $query | tr -d "\r")
          e=$(taskset -c "$WCPUS" "$RUNNER" "$BENCH" engine "$INDEX" $query | tr -d "\r")
          echo "$query $w $e"
          i=$((i + 1))
        done
      done
      WINEPREFIX=$(dirname "$RUNNER")/wineprefix TMPDIR=$(dirname "$RUNNER")/winetmp wineserver -k' 2>/dev/null |
    awk '{ key = $1 " " $2; ratio[key] = ratio[key] " " $4 / $6; rows[key] = $3 }
         END { for (key in ratio) print key, rows[key], ratio[key] }' | sort |
    while read -r field pattern rows ratios; do
      label=$([ "$field" = 1 ] && echo "text $pattern" || echo "author-name $pattern")
      printf '%-58s %s\n' "$label ($rows rows) / engine" "$(echo "$ratios" | tr ' ' '\n' | summary)"
    done
else
  echo "under Wine: left out (mingw-w64, wine or xvfb-run missing)"
fi

pack_lines

echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
