#!/bin/sh
# From a fresh checkout: installs what is missing, builds everything and runs
# every test, with g++ and then with clang++.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
CTEST_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
cmake --workflow --preset default
cmake --workflow --preset clang
