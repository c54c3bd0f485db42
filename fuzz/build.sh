#!/usr/bin/env bash
# Builds the libFuzzer programs with clang into build-fuzzers/ (or the directory given):
# fuzz_settings, fuzz_check_table, fuzz_report and fuzz_command_line.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-fuzzers}"
shift || true
cxx="${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}"
cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
ninja -C "$dir" -j "$(nproc)"
