#!/usr/bin/env bash
# Installs what building, testing, packaging and benchmarking TALVEN need on Debian 12.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  # The seal's SHA-256 (libcrypto).
  libssl-dev
  # Many files read at once on a cold cache (io_uring).
  liburing-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-noto-cjk
  hyperfine
  # The fuzzers (fuzz/build.sh): clang and its runtime libraries, libFuzzer's among them.
  clang-14 libclang-rt-14-dev
  # The manual pages' and the desktop entry's checks, and the icons' script.
  man-db groff-base desktop-file-utils python3
  # The dialog's key-press test: real keys (xdotool) on an X server of its own (Xvfb).
  xvfb x11-utils xdotool
  # The Debian package: dpkg-shlibdeps computes its dependencies, cpack needs file, and
  # lintian checks the package.
  dpkg-dev file lintian
)
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
