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
# ctest lists the tests of a program once, before any runs (--gtest_list_tests); a listing
# that wine failed to start would lose every test of it, so a failed one is tried again.
# Listing changes nothing, and a program whose listing really fails fails again.
if [ "$status" -ne 0 ] && [[ " $* " == *" --gtest_list_tests "* ]]; then
  echo "wine-run: listing the tests of $(basename "$1") failed with status $status; once more" >&2
  status=0
  "$TALVEN_WINE64" "$@" || status=$?
fi
# A failure says how long the run took: one that ends within a few hundredths of a second
# and prints nothing never reached the program (wine itself could not start it).
if [ "$status" -ne 0 ]; then
  ended="$EPOCHREALTIME"
  ms=$(( (${ended//[.,]/} - ${started//[.,]/}) / 1000 ))
  echo "wine-run: $(basename "$1") ended with status $status after $ms ms" >&2
fi
exit "$status"
