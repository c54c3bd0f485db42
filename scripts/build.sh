#!/usr/bin/env bash
# Builds TALVEN into build/ (or the directory given), Release, warnings as errors.
#   scripts/build.sh [dir] [cmake options...] [-- ninja targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then
    shift
    targets=("$@")
    break
  fi
  options+=("$1")
  shift
done
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
ninja -C "$dir" -j "$(nproc)" "${targets[@]}"
