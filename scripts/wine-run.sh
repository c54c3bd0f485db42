#!/usr/bin/env bash
# Runs one Windows program under wine64 in the project's wine prefix: the emulator of the
# MinGW builds (CMAKE_CROSSCOMPILING_EMULATOR), so that ctest runs each test this way.
#   scripts/wine-run.sh program.exe [arguments...]
# The prefix is made on first use. Without a persistent wineserver (scripts/wine-env.sh,
# talven_wine_start) each run starts a server of its own, which takes a few seconds.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
talven_wine_prefix
started="$EPOCHREALTIME"
status=0
"$TALVEN_WINE64" "$@" || status=$?
# A failure says how long the run took: one that ends within a few hundredths of a second
# and prints nothing never reached the program (wine itself could not start it).
if [ "$status" -ne 0 ]; then
  ended="$EPOCHREALTIME"
  ms=$(( (${ended//[.,]/} - ${started//[.,]/}) / 1000 ))
  echo "wine-run: $(basename "$1") ended with status $status after $ms ms" >&2
fi
exit "$status"
