#!/bin/bash
# QUORVEX.COM's users per second under DOSBox at cycles=max, this build's
# beside those of older revisions, measured the same way every time: a
# 10,000-user random tree's count less a one-user tree's, 5 rounds, every
# program in turn in each round of one DOSBox session
# (tests/dos/dos_bench.cpp). Each revision is checked out with
# `git worktree add` under /tmp and only its QUORVEX.COM is built there;
# the worktree is kept for the next run and removed with
# `git worktree remove`.
#
#   bench/dos_speed.sh [BUILD_DIR] [REVISION...]
#
# Environment: CPU (processors to pin DOSBox to with taskset; default none).
# Prints each program's five times, their mean and the users per second.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
bench=$build/tests/dos/quorvex_dos_bench
[ -x "$bench" ] || { echo "missing $bench: build the project first" >&2; exit 1; }

others=()
for revision in "$@"; do
  commit=$(git -C "$root" rev-parse --short=7 "$revision^{commit}")
  tree=/tmp/quorvex-dos-$commit
  [ -d "$tree" ] || git -C "$root" worktree add --detach "$tree" "$commit" >/dev/null
  cmake -S "$tree" -B "$tree/build" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$tree/build" --target quorvex_com >/dev/null
  others+=("$tree/build/QUORVEX.COM")
done
echo "Measured $(date -u +%Y-%m-%d), load average $(cut -d' ' -f1-3 /proc/loadavg); first this build's QUORVEX.COM," \
  "then revisions: ${*:-none}"
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
"${pin[@]}" "$bench" "${others[@]}"
