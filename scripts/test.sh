#!/bin/sh
# From a fresh checkout: installs what is missing, builds everything and runs
# every test, with g++ and then with clang++; quorvex.exe and its tests under
# Wine, beside that g++ build; then the suite again under the sanitizers,
# and the fuzz target for a minute from its seeds.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
CTEST_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
cmake --workflow --preset default
cmake --workflow --preset windows
cmake --workflow --preset clang
cmake --workflow --preset asan
cmake --workflow --preset fuzz
