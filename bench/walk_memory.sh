#!/bin/sh
# Peak resident memory of whole quorvex runs over list-shaped user files as
# deep as they are long (1,000,000 users unless USERS says otherwise),
# measured with /usr/bin/time -v; the count is checked in the bulletin.
#
#   bench/walk_memory.sh [BUILD_DIR]      (default: build)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
users=${USERS:-1000000}
if [ ! -x /usr/bin/time ]; then
  echo "walk_memory.sh needs /usr/bin/time: apt-get install -y time" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Denver, CO" >"$work/locations.txt"
for shape in left-list right-list; do
  rm -rf "$work/bbs"
  "$build/tools/makebbs" --shape "$shape" --users "$users" "$work/locations.txt" "$work/bbs"
  # A session of its own: the console lines go to a file, not the terminal.
  (cd "$work/bbs" && setsid -w /usr/bin/time -v -o ../time.txt "$build/platform/host/quorvex" REPORT.TXT 2>../console.txt)
  if ! grep -aq "CO= *$users" "$work/bbs/REPORT.TXT"; then
    echo "$shape: the bulletin does not count $users users" >&2
    cat "$work/console.txt" >&2
    exit 1
  fi
  peak=$(awk '/Maximum resident set size/ {print $NF}' "$work/time.txt")
  elapsed=$(awk '/Elapsed \(wall clock\)/ {print $NF}' "$work/time.txt")
  echo "$shape of $users users: peak resident $peak KB ($((peak / 1024)) MB), wall $elapsed (1 s of it the bulletin's pause)"
done
