#!/bin/bash
# Whole runs of quorvex against the bare floor that a user sets it against:
# pread_floor, a small C program that makes the same positioned reads of
# USER.SL2 in the same order (one pread each) and nothing else. Both run as
# whole processes, one after the other in pairs, over the same generated BBS
# with its files in the page cache. quorvex's wall time is taken less its 1 s
# pause after the working line (a sleep: its few microseconds past the second
# stay in the figure); the floor has no pause.
#
#   bench/whole_run.sh [BUILD_DIR]
#
# Environment: USERS (default "10000 100000 1000000 4000000"), SHAPES
# (default "balanced random left-list right-list"), RUNS (pairs measured
# after one pair that is not, default 5). Prints the medians of the runs and
# the median of the pairs' ratios, as a Markdown table. The largest files
# take 1 GB on disk, one at a time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
users_list=${USERS:-"10000 100000 1000000 4000000"}
shapes=${SHAPES:-"balanced random left-list right-list"}
runs=${RUNS:-5}

quorvex=$build/platform/host/quorvex
floor=$build/bench/pread_floor
measure=$build/bench/measure
makebbs=$build/tools/makebbs
for program in "$quorvex" "$floor" "$measure" "$makebbs"; do
  [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "wall" of one measure line, less the pause for quorvex.
seconds() { awk -v pause="$2" '{ for (i = 1; i < NF; i++) if ($i == "wall") printf "%.6f\n", $(i + 1) - pause }' <<<"$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "| users | tree | floor (pread) | quorvex less the pause | quorvex / floor |"
echo "|---|---|---|---|---|"
for users in $users_list; do
  for shape in $shapes; do
    bbs=$work/bbs
    rm -rf "$bbs"
    "$makebbs" --shape "$shape" --users "$users" "$root/tools/sample/locations.txt" "$bbs"
    cat "$bbs/USER.SL2" >/dev/null
    floors=() counts=() ratios=()
    for run in $(seq 0 "$runs"); do
      out=$(cd "$bbs" && "$measure" "$floor" USER.SL2 2>/dev/null)
      f=$(tail -1 <<<"$out")
      q=$(cd "$bbs" && "$measure" "$quorvex" REPORT.TXT 2>/dev/null)
      case "$q" in *"exit 0") ;; *) echo "quorvex failed on $shape/$users: $q" >&2; exit 1 ;; esac
      [ "$(head -1 <<<"$out")" = "$users" ] || { echo "pread_floor failed on $shape/$users: $out" >&2; exit 1; }
      [ "$run" -eq 0 ] && continue  # the pair that warms up
      fs=$(seconds "$f" 0)
      qs=$(seconds "$q" 1)
      floors+=("$fs") counts+=("$qs")
      ratios+=("$(awk -v q="$qs" -v f="$fs" 'BEGIN { printf "%.4f\n", q / f }')")
    done
    fm=$(printf '%s\n' "${floors[@]}" | median)
    qm=$(printf '%s\n' "${counts[@]}" | median)
    rm_=$(printf '%s\n' "${ratios[@]}" | median)
    awk -v u="$users" -v s="$shape" -v f="$fm" -v q="$qm" -v r="$rm_" 'BEGIN {
      for (t = ""; length(u) > 3; u = substr(u, 1, length(u) - 3)) t = "," substr(u, length(u) - 2) t
      u = u t
      printf "| %s | %s | %.1f ms | %.1f ms | %.2f |\n", u, s, f * 1000, q * 1000, r }'
  done
done
echo
echo "Medians of $runs runs each; the ratio is the median of the runs' pairwise ratios."
