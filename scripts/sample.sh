#!/bin/sh
# From a fresh checkout: installs what is missing, builds everything, runs
# quorvex on the bundled sample BBS and shows the bulletin it wrote as a
# caller would see it.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DQUORVEX_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
cd build/sample
../platform/host/quorvex BULLETIN.TXT
../tools/showbulletin BULLETIN.TXT
