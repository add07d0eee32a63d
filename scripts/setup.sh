#!/bin/sh
# Installs the Debian packages that quorvex needs, when any is missing:
#   scripts/setup.sh          building everything and running every test (scripts/test.sh)
#   scripts/setup.sh sample   building only the program and the tools (scripts/sample.sh)
set -eu

# The program and the tools: the compiler, CMake and make, libpng for the
# bulletin's picture.
sample="cmake make g++ libpng-dev zlib1g-dev"
# The rest of the build: clang for the second build and the fuzz target
# (with its sanitizer and libFuzzer runtimes), GoogleTest and GoogleMock,
# MinGW-w64 for quorvex.exe and GoogleTest's sources, which its tests are
# built with. QUORVEX.COM needs only g++ (or clang) and binutils.
build="clang lld libclang-rt-14-dev libgtest-dev libgmock-dev g++-mingw-w64-x86-64-posix googletest"
# Testing: DOSBox for the DOS suite; the font, browser and validator for the
# bulletin's picture and page; the manual pages' linters; the Debian
# package's tools (build-essential, which dpkg-buildpackage requires, and git
# and xz for its source package); systemd and checkbashisms to check the
# example units and their script; Samba and an SMB client in Python for a BBS
# served over SMB; Wine for the Windows build's tests, and strace to make
# one of its reads last.
tests="clang-format dosbox console-data chromium fonts-dejavu-core tidy mandoc man-db dpkg-dev build-essential
debhelper devscripts git xz-utils file lintian systemd samba python3-impacket wine64 strace"

case ${1:-} in
  '') packages="$sample $build $tests" ;;
  sample) packages=$sample ;;
  *)
    echo "usage: $0 [sample]" >&2
    exit 2
    ;;
esac

missing=""
for package in $packages; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "quorvex needs these Debian packages; install them as root:" >&2
  echo "  apt-get install -y$missing" >&2
  exit 1
fi
echo "installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
