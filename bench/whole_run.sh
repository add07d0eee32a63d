#!/bin/bash
# Whole runs of quorvex against two bare floors that a user sets it against,
# each a small C program that walks USER.SL2's tree in the same order and
# does nothing else: pread_floor makes the same positioned reads (one pread
# a record), and mapped_walk, the machine's own limit, maps the file and
# copies each record out of the mapping. The three run as whole processes
# over the same generated BBS, in interleaved triples (each program first in
# every third triple), after one triple that is not counted. quorvex's wall
# time is taken less its 1 s pause after the working line (a sleep: its few
# microseconds past the second stay in the figure); the floors have none.
# Every time comes from a blocking wait for the process (bench/measure),
# never from polling.
#
# Before every run, bench/resident drops each BBS file and the program from
# the page cache and reads it through once, so that every run finds the
# pages brought in the same way, as a sequential reader leaves them (in
# large folios): how the pages came in changes a mapped walk's time by up
# to 4 times, and this way is the fastest for a program that maps the file,
# so the bare mapped walk is the strictest limit. No run reads the disk.
#
#   bench/whole_run.sh [BUILD_DIR]
#
# Environment: USERS (default "300 10000 100000 1000000 4000000"), SHAPES
# (default "balanced random left-list right-list"), RUNS (triples counted
# per cell, at least 10, default 11), CPU (processors to pin the programs to
# with taskset; default none), LIMITS (limits the programs run under, as
# bash's ulimit takes them; default none: "-i 0" leaves no signal a place in
# the queue, where quorvex must run as fast as with one). Prints every
# triple's times and ratios as it is measured, then a Markdown table: the
# medians of the times and the medians of the triples' ratios, with their
# range. The largest files take 1 GB on disk, one at a time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
users_list=${USERS:-"300 10000 100000 1000000 4000000"}
shapes=${SHAPES:-"balanced random left-list right-list"}
runs=${RUNS:-11}
[ "$runs" -ge 10 ] || { echo "RUNS=$runs: a cell needs at least 10 triples" >&2; exit 2; }
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
limits=${LIMITS:-}

quorvex=$build/platform/host/quorvex
floor=$build/bench/pread_floor
walk=$build/bench/mapped_walk
measure=$build/bench/measure
resident=$build/bench/resident
makebbs=$build/tools/makebbs
programs=("$floor" "$walk" "$quorvex")
for program in "$quorvex" "$floor" "$walk" "$measure" "$resident" "$makebbs"; do
  [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "wall" of one measure line, less the pause for quorvex.
seconds() { awk -v pause="$2" '{ for (i = 1; i < NF; i++) if ($i == "wall") printf "%.6f\n", $(i + 1) - pause }' <<<"$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
grouped() { awk -v u="$1" 'BEGIN { for (t = ""; length(u) > 3; u = substr(u, 1, length(u) - 3)) t = "," substr(u, length(u) - 2) t; print u t }'; }
# USER.SL2's pages in larger folios, from resident's first line ("?" where only root sees them).
folios() { awk 'NR == 1 { print ($(NF - 3) ~ /^[0-9]+$/ ? $(NF - 3) : "?") }' <<<"$1"; }
# "median (lowest-highest)" of the numbers on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f (%.2f-%.2f)", m, v[1], v[NR] }'; }

# A bare program's time; it prints the records it visited, which must be the users.
run_bare() {
  local out
  # shellcheck disable=SC2086 # the limits are words for ulimit
  out=$({ [ -z "$limits" ] || ulimit $limits; } && cd "$bbs" && "${pin[@]}" "$measure" "$1" USER.SL2 2>/dev/null)
  [ "$(head -1 <<<"$out")" = "$users" ] || { echo "$(basename "$1") failed on $shape/$users: $out" >&2; exit 1; }
  seconds "$(tail -1 <<<"$out")" 0
}
run_quorvex() {
  local out
  # shellcheck disable=SC2086
  out=$({ [ -z "$limits" ] || ulimit $limits; } && cd "$bbs" && "${pin[@]}" "$measure" "$quorvex" REPORT.TXT 2>/dev/null)
  case "$out" in *"exit 0") ;; *) echo "quorvex failed on $shape/$users: $out" >&2; exit 1 ;; esac
  seconds "$out" 1
}
# Runs one of the three, 0 pread_floor, 1 mapped_walk, 2 quorvex, over
# freshly brought in pages; adds USER.SL2's pages in larger folios to $large.
run_one() {
  local made
  made=$("$resident" "$bbs/USER.SL2" "$bbs/CONFIG.SL2" "$bbs/NODES.SL2" "${programs[$1]}") ||
    echo "$shape/$users: not every page stayed in the cache: $made" >&2
  large+=" $(folios "$made")"
  case $1 in
    0) fs=$(run_bare "$floor") ;;
    1) ws=$(run_bare "$walk") ;;
    2) qs=$(run_quorvex) ;;
  esac
}

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores${CPU:+, the programs pinned to processors $CPU}${LIMITS:+, under ulimit $LIMITS}," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start, by: bench/whole_run.sh (USERS=\"$users_list\"" \
  "SHAPES=\"$shapes\" RUNS=$runs)"
rows=()
for users in $users_list; do
  for shape in $shapes; do
    bbs=$work/bbs
    rm -rf "$bbs"
    "$makebbs" --shape "$shape" --users "$users" "$root/tools/sample/locations.txt" "$bbs"
    floors=() walks=() counts=() by_floor=() by_walk=()
    for run in $(seq 0 "$runs"); do
      large=""
      for place in 0 1 2; do run_one $(((run + place) % 3)); done
      [ "$run" -eq 0 ] && continue  # the triple that warms up
      rf=$(awk -v q="$qs" -v f="$fs" 'BEGIN { printf "%.4f\n", q / f }')
      rw=$(awk -v q="$qs" -v w="$ws" 'BEGIN { printf "%.4f\n", q / w }')
      floors+=("$fs") walks+=("$ws") counts+=("$qs") by_floor+=("$rf") by_walk+=("$rw")
      awk -v u="$(grouped "$users")" -v s="$shape" -v n="$run" -v f="$fs" -v w="$ws" -v q="$qs" -v rf="$rf" -v rw="$rw" \
        -v p="${large# }" \
        'BEGIN { printf "%s %s, triple %d: pread %.1f ms, mapped walk %.1f ms, quorvex %.1f ms; ratios %.3f, %.3f (pages in larger folios: %s)\n",
                 u, s, n, f * 1000, w * 1000, q * 1000, rf, rw, p }'
    done
    fm=$(printf '%s\n' "${floors[@]}" | median)
    wm=$(printf '%s\n' "${walks[@]}" | median)
    qm=$(printf '%s\n' "${counts[@]}" | median)
    rows+=("$(awk -v u="$(grouped "$users")" -v s="$shape" -v f="$fm" -v w="$wm" -v q="$qm" \
      -v rf="$(printf '%s\n' "${by_floor[@]}" | spread)" -v rw="$(printf '%s\n' "${by_walk[@]}" | spread)" \
      'BEGIN { printf "| %s | %s | %.1f ms | %.1f ms | %.1f ms | %s | %s |\n", u, s, f * 1000, w * 1000, q * 1000, rf, rw }')")
  done
done
echo
echo "| users | tree | pread floor | bare mapped walk | quorvex less the pause | quorvex / pread (range) | quorvex / mapped walk (range) |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Medians of $runs interleaved triples each; a ratio is the median of the triples' ratios. Load average at the end:" \
  "$(cut -d' ' -f1-3 /proc/loadavg)."
