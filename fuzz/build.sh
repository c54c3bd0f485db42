#!/usr/bin/env bash
# Builds the libFuzzer programs with clang into build-fuzzers/ (or the directory given):
# fuzz_settings, fuzz_check_table, fuzz_report and fuzz_command_line. Installs clang 14 and
# its runtime libraries (libFuzzer, the sanitizers) when they are missing, unless CXX_FUZZ
# names another clang++.
#   fuzz/build.sh [dir] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-fuzzers}"
shift || true
if [ -z "${CXX_FUZZ:-}" ]; then
  scripts/install-packages.sh cmake ninja-build clang-14 libclang-rt-14-dev
fi
cxx="${CXX_FUZZ:-clang++-14}"
cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
ninja -C "$dir" -j "$(nproc)"
