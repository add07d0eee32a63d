#!/bin/sh
# Writes the upstream tarball of the Debian source package,
# quorvex_VERSION.orig.tar.xz, from a commit (HEAD unless one is given) into
# the directory above the checkout, where dpkg-buildpackage -S looks for it,
# or into DIR: git archive of that commit without debian/, through xz on one
# thread. The same commit always gives the same bytes, so the tarball can be
# made again for a later Debian revision of the same version; one already
# there with other bytes is left as it is, and the script fails.
#
#   scripts/orig-tarball.sh [-o DIR] [COMMIT]
set -eu
usage() {
  echo "usage: $0 [-o DIR] [COMMIT]" >&2
  exit 2
}
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/..
if [ "${1:-}" = -o ]; then
  [ $# -ge 2 ] || usage
  if [ ! -d "$2" ]; then
    echo "$0: $2: no such directory" >&2
    exit 2
  fi
  out=$(cd "$2" && pwd) || exit 1
  shift 2
fi
[ $# -le 1 ] || usage
commit=${1:-HEAD}
cd "$top"
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
tarball=$out/quorvex_$upstream.orig.tar.xz
trap 'rm -f "$tarball.tar" "$tarball.new"' EXIT

git archive --format=tar --prefix="quorvex-$upstream/" -o "$tarball.tar" "$commit" -- . ':(exclude)debian'
xz -T1 -6 -c "$tarball.tar" >"$tarball.new"
if [ ! -e "$tarball" ]; then
  mv "$tarball.new" "$tarball"
elif ! cmp -s "$tarball.new" "$tarball"; then
  echo "$0: $tarball holds other bytes than $commit gives; left as it is" >&2
  exit 1
fi
echo "$tarball"
