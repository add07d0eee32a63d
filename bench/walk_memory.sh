#!/bin/sh
# Peak memory of whole quorvex runs over list-shaped user files as deep as
# they are long (1,000,000 users unless USERS says otherwise); the count is
# checked in the bulletin. bench/measure reports two peaks: private memory
# (RssAnon: heap, stack and written data, polled every 50 microseconds), and
# the resident set, which also holds the pages of USER.SL2 that the program
# maps, which belong to the page cache and stay there when the program ends.
#
#   bench/walk_memory.sh [BUILD_DIR]      (default: build)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
users=${USERS:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Denver, CO" >"$work/locations.txt"
for shape in left-list right-list; do
  rm -rf "$work/bbs"
  "$build/tools/makebbs" --shape "$shape" --users "$users" "$work/locations.txt" "$work/bbs"
  cat "$work/bbs/USER.SL2" >/dev/null
  line=$(cd "$work/bbs" && "$build/bench/measure" --private "$build/platform/host/quorvex" REPORT.TXT 2>"$work/console.txt")
  if ! grep -aq "CO= *$users" "$work/bbs/REPORT.TXT"; then
    echo "$shape: the bulletin does not count $users users" >&2
    cat "$work/console.txt" >&2
    exit 1
  fi
  echo "$line" | awk -v s="$shape" -v u="$users" '{
    for (i = 1; i < NF; i++) v[$i] = $(i + 1)
    printf "%s of %s users: peak private %.1f MB, peak resident %.1f MB (the mapped file included), wall %.2f s (1 s of it the pause)\n",
           s, u, v["peak_private"] / 1024, v["peak_rss"] / 1024, v["wall"] }'
done
