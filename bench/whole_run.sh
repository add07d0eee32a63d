#!/bin/bash
# Whole runs of quorvex against the bare floor that a user sets it against:
# pread_floor, a small C program that makes the same positioned reads of
# USER.SL2 in the same order (one pread each) and nothing else. Both run as
# whole processes over the same generated BBS, in interleaved pairs (the
# floor first in one pair, quorvex first in the next), after one pair that
# is not counted. quorvex's wall time is taken less its 1 s pause after the
# working line (a sleep: its few microseconds past the second stay in the
# figure); the floor has no pause.
#
# Before every pair, bench/resident brings each BBS file wholly into the
# page cache in 4 KB pages, as makebbs leaves them (pages the cache has let
# go are read in again, and where root can see the page sizes, a file held
# in larger folios is dropped and read in again); after the cell it checks
# that they stayed. No run reads the disk. The two programs are held the
# same way, so that neither starts from larger folios than the other.
#
#   bench/whole_run.sh [BUILD_DIR]
#
# Environment: USERS (default "300 10000 100000 1000000 4000000"), SHAPES
# (default "balanced random left-list right-list"), RUNS (pairs counted per
# cell, at least 10, default 11), CPU (a processor to pin both programs to
# with taskset; default none), LIMITS (limits both programs run under, as
# bash's ulimit takes them; default none: "-i 0" leaves no signal a place in
# the queue, where quorvex must run as fast as with one). Prints every pair's times and ratio as it is
# measured, then a Markdown table: the medians of the times and the median
# of the pairs' ratios, with their range. The largest files take 1 GB on
# disk, one at a time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
users_list=${USERS:-"300 10000 100000 1000000 4000000"}
shapes=${SHAPES:-"balanced random left-list right-list"}
runs=${RUNS:-11}
[ "$runs" -ge 10 ] || { echo "RUNS=$runs: a cell needs at least 10 pairs" >&2; exit 2; }
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
limits=${LIMITS:-}

quorvex=$build/platform/host/quorvex
floor=$build/bench/pread_floor
measure=$build/bench/measure
resident=$build/bench/resident
makebbs=$build/tools/makebbs
for program in "$quorvex" "$floor" "$measure" "$resident" "$makebbs"; do
  [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "wall" of one measure line, less the pause for quorvex.
seconds() { awk -v pause="$2" '{ for (i = 1; i < NF; i++) if ($i == "wall") printf "%.6f\n", $(i + 1) - pause }' <<<"$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
grouped() { awk -v u="$1" 'BEGIN { for (t = ""; length(u) > 3; u = substr(u, 1, length(u) - 3)) t = "," substr(u, length(u) - 2) t; print u t }'; }
# Pages that resident had to read in, summed over its lines.
read_in() { awk '{ for (i = 1; i < NF; i++) if ($(i + 1) == "not" && $(i + 2) == "resident,") { s += $i; break } } END { print s + 0 }' <<<"$1"; }

run_floor() {
  local out
  # shellcheck disable=SC2086 # the limits are words for ulimit
  out=$({ [ -z "$limits" ] || ulimit $limits; } && cd "$bbs" && "${pin[@]}" "$measure" "$floor" USER.SL2 2>/dev/null)
  [ "$(head -1 <<<"$out")" = "$users" ] || { echo "pread_floor failed on $shape/$users: $out" >&2; exit 1; }
  seconds "$(tail -1 <<<"$out")" 0
}
run_quorvex() {
  local out
  # shellcheck disable=SC2086
  out=$({ [ -z "$limits" ] || ulimit $limits; } && cd "$bbs" && "${pin[@]}" "$measure" "$quorvex" REPORT.TXT 2>/dev/null)
  case "$out" in *"exit 0") ;; *) echo "quorvex failed on $shape/$users: $out" >&2; exit 1 ;; esac
  seconds "$out" 1
}

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores${CPU:+, both pinned to processor $CPU}${LIMITS:+, under ulimit $LIMITS}," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start, by: bench/whole_run.sh (USERS=\"$users_list\"" \
  "SHAPES=\"$shapes\" RUNS=$runs)"
rows=()
for users in $users_list; do
  for shape in $shapes; do
    bbs=$work/bbs
    rm -rf "$bbs"
    "$makebbs" --shape "$shape" --users "$users" "$root/tools/sample/locations.txt" "$bbs"
    files=("$bbs/USER.SL2" "$bbs/CONFIG.SL2" "$bbs/NODES.SL2" "$quorvex" "$floor")
    floors=() counts=() ratios=()
    for run in $(seq 0 "$runs"); do
      made=$("$resident" "${files[@]}") || { echo "$made" >&2; echo "the files could not be made resident" >&2; exit 1; }
      if [ $((run % 2)) -eq 0 ]; then
        fs=$(run_floor) qs=$(run_quorvex)
      else
        qs=$(run_quorvex) fs=$(run_floor)
      fi
      [ "$run" -eq 0 ] && continue  # the pair that warms up
      ratio=$(awk -v q="$qs" -v f="$fs" 'BEGIN { printf "%.4f\n", q / f }')
      floors+=("$fs") counts+=("$qs") ratios+=("$ratio")
      awk -v u="$(grouped "$users")" -v s="$shape" -v n="$run" -v f="$fs" -v q="$qs" -v r="$ratio" -v p="$(read_in "$made")" \
        'BEGIN { printf "%s %s, pair %d: floor %.1f ms, quorvex %.1f ms, ratio %.3f (%d pages read in before it)\n",
                 u, s, n, f * 1000, q * 1000, r, p }'
    done
    "$resident" --check "${files[@]}" >/dev/null || echo "$shape/$users: pages of the files left the cache during the cell" >&2
    fm=$(printf '%s\n' "${floors[@]}" | median)
    qm=$(printf '%s\n' "${counts[@]}" | median)
    rm_=$(printf '%s\n' "${ratios[@]}" | median)
    low=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
    high=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)
    rows+=("$(awk -v u="$(grouped "$users")" -v s="$shape" -v f="$fm" -v q="$qm" -v r="$rm_" -v lo="$low" -v hi="$high" \
      'BEGIN { printf "| %s | %s | %.1f ms | %.1f ms | %.2f (%.2f-%.2f) |\n", u, s, f * 1000, q * 1000, r, lo, hi }')")
  done
done
echo
echo "| users | tree | floor (pread) | quorvex less the pause | quorvex / floor (range) |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Medians of $runs interleaved pairs each; the ratio is the median of the pairs' ratios. Load average at the end:" \
  "$(cut -d' ' -f1-3 /proc/loadavg)."
