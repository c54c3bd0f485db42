#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64:
#   build-win/    64-bit: talven.exe, the sample component talven-checkrun.dll, and the
#                 test program talven_tests.exe (run them with scripts/test-windows.sh)
#   build-win32/  32-bit: the programs only (wine here runs 64-bit programs only)
# Installs what it needs (MinGW-w64, wine64, GoogleTest's source) once, and builds
# GoogleTest for each target once into a cache folder.
#   scripts/build-windows.sh [64-bit build dir] [extra cmake arguments...]
# TALVEN_WIN32_BUILD=0 leaves out the 32-bit build.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
dir="${1:-build-win}"
shift || true

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          wine64 googletest)
scripts/install-packages.sh "${packages[@]}"

jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2

# GoogleTest for one target, built from Debian's source package, kept per package version.
gtest_for() {
  local triple="$1"
  local version
  version="$(dpkg-query -W -f='${Version}' googletest)"
  local cache="${XDG_CACHE_HOME:-$HOME/.cache}/talven/googletest-$version-$triple"
  if [ ! -f "$cache/done" ]; then
    rm -rf "$cache"
    cmake -S /usr/src/googletest -B "$cache/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-${triple%%-*}.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$cache/install" \
      -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
    ninja -C "$cache/build" -j "$jobs" install >/dev/null
    touch "$cache/done"
  fi
  echo "$cache/install"
}

gtest64="$(gtest_for x86_64-w64-mingw32)"
cmake -S . -B "$dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" \
  -DGTest_DIR="$gtest64/lib/cmake/GTest" -DTALVEN_BUILD_BENCH=OFF "$@" >/dev/null
ninja -C "$dir" -j "$jobs"

if [ "${TALVEN_WIN32_BUILD:-1}" != 0 ]; then
  cmake -S . -B "${dir}32" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-i686.cmake" \
    -DTALVEN_BUILD_TESTS=OFF -DTALVEN_BUILD_BENCH=OFF >/dev/null
  ninja -C "${dir}32" -j "$jobs"
fi
