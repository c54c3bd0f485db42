#!/usr/bin/env bash
# Runs one Windows program under wine64 in the project's wine prefix: the emulator of the
# MinGW builds (CMAKE_CROSSCOMPILING_EMULATOR), so that ctest runs each test this way.
#   scripts/wine-run.sh program.exe [arguments...]
# The prefix is made on first use. Without a persistent wineserver (scripts/wine-env.sh,
# talven_wine_start) each run starts a server of its own, which takes a few seconds.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
talven_wine_prefix
exec "$TALVEN_WINE64" "$@"
