#!/bin/sh
# From a fresh checkout: installs only what building the program and the
# tools needs, builds them without the tests in build-sample/ (what it prints
# goes to build-sample/build.log, shown only when the build fails), runs
# quorvex on the bundled sample BBS and shows the bulletin it wrote as a
# caller would see it.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh sample
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL
mkdir -p build-sample
if ! cmake --workflow --preset sample >build-sample/build.log 2>&1; then
  cat build-sample/build.log >&2
  exit 1
fi
cd build-sample/sample
../platform/host/quorvex BULLETIN.TXT
../tools/showbulletin BULLETIN.TXT
