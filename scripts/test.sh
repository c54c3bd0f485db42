#!/usr/bin/env bash
# Builds and runs every test: once in Release with warnings as errors, once with
# AddressSanitizer and UndefinedBehaviorSanitizer. Between them the Debian package is built
# (programs only, in build-deb) and its contents are checked.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

scripts/check-package.sh build-deb

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTALVEN_SANITIZE=ON -DTALVEN_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
