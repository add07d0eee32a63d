#!/bin/bash
# Processor time that quorvex spends waiting for a BBS node: the node holds
# the header lock of USER.SL2 for longer than the program's 46 attempts
# (about 25 seconds: each wait is the clock's next tick and 9 more), and the
# program's user and system time is set against the wall time of the whole
# run. Goal: at most 5%.
#
#   bench/lock_wait.sh [BUILD_DIR [WAIT_METHOD...]]
#
# BUILD_DIR is a finished build (default: build); the wait methods are the
# CONFIG.SL2 values to measure (default: 0 1 2).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
methods=("$@")
[ ${#methods[@]} -gt 0 ] || methods=(0 1 2)

quorvex=$build/platform/host/quorvex
[ -x "$build/quorvex" ] && quorvex=$build/quorvex
holder=$build/tests/quorvex_node_lock_holder
makebbs=$build/tools/makebbs
for program in "$quorvex" "$holder" "$makebbs"; do
  [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
done

work=$(mktemp -d)
holderPid=
cleanup() {
  [ -n "$holderPid" ] && kill "$holderPid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

worst=0
for method in "${methods[@]}"; do
  dir=$work/method$method
  printf 'AUSTIN, TX\nTORONTO, ON\n' | "$makebbs" --nodes 2 --wait-method "$method" - "$dir"

  # The node locks the header for a minute, longer than the program tries.
  "$holder" "$dir/USER.SL2" 0 12 60000 >"$dir/holder.out" &
  holderPid=$!
  until grep -q locked "$dir/holder.out" 2>/dev/null; do sleep 0.05; done

  # In a session of its own the program has no terminal: its console lines go to standard error.
  TIMEFORMAT='%R %U %S'
  { time (cd "$dir" && setsid -w "$quorvex" REPORT.TXT >"$dir/stdout" 2>"$dir/console"); } 2>"$dir/times" || true
  kill "$holderPid" 2>/dev/null || true
  wait "$holderPid" 2>/dev/null || true
  holderPid=

  grep -q '^LOCK Error 33 on file' "$dir/console" || {
    echo "WaitMethod $method: the program did not meet the lock:" >&2
    cat "$dir/console" >&2
    exit 1
  }
  read -r wall user system <"$dir/times"
  awk -v m="$method" -v w="$wall" -v u="$user" -v s="$system" 'BEGIN {
    printf "WaitMethod %s: %.2f s wall, %.3f s user + %.3f s system = %.2f%% of wall time\n",
           m, w, u, s, 100 * (u + s) / w }'
  worst=$(awk -v w="$wall" -v u="$user" -v s="$system" -v p="$worst" 'BEGIN {
    r = 100 * (u + s) / w; print (r > p ? r : p) }')
done

awk -v p="$worst" 'BEGIN { exit !(p <= 5) }' || { echo "above the goal of 5%" >&2; exit 1; }
