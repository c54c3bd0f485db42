#!/usr/bin/env bash
# Builds and runs every test: once in Release with warnings as errors, then every fuzzer built
# with clang and run for a short time on its seed corpus, then once with AddressSanitizer
# and UndefinedBehaviorSanitizer, then the runs that read files ahead without liburing, then
# the runs that measure files on worker threads with ThreadSanitizer (build-tsan, the core's
# test program only), then the Windows build's suite under wine64. Between the first two the
# Debian package is built (programs only, in build-deb) and its contents are checked.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

# Each fuzzer for 30 s, two at a time: one that no longer builds or that finds a fault fails.
fuzz/run-all.sh build-fuzzers

scripts/check-package.sh build-deb

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTALVEN_SANITIZE=ON -DTALVEN_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Without liburing, as where the package is missing: the pool of I/O threads reads the files
# ahead, through the runs on workers, the readers' test and the fault sweep.
scripts/build.sh build-nouring -DTALVEN_USE_LIBURING=OFF -DTALVEN_BUILD_BENCH=OFF -- talven_tests
ctest --test-dir build-nouring --output-on-failure -j "$jobs" \
  -R 'ReadAheadTest|ParallelRunTest|FingerprintWorkersTest|FaultSweep'

scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEN_SANITIZE_THREAD=ON \
  -DTALVEN_BUILD_BENCH=OFF -- talven_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R 'ParallelRunTest|FingerprintWorkersTest'

# The Windows build (64-bit with its tests, 32-bit programs only) and its suite under wine64,
# then the cross-build check against build/: same table and settings copy, each build
# passing the other's table. Installs MinGW-w64 and wine64 when they are missing.
scripts/test-windows.sh
# The same build again as on a Japanese Windows (code page 932), in a prefix of its own,
# after the first run has ended: the tests that a locale changes (the packages were
# installed and checked once already).
TALVEN_WIN32_BUILD=0 TALVEN_INSTALL_TEST=0 TALVEN_WINE_LOCALE=ja_JP.UTF-8 scripts/test-windows.sh
