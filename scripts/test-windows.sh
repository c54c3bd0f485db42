#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and runs the Windows test suite
# under wine64 with ctest, in one wine prefix with one wineserver kept up for the run.
# The dialog's tests need a desktop: an Xvfb started here (scripts/wine-desktop.sh, which
# also installs Xvfb, the Noto CJK fonts and the ja_JP.UTF-8 locale where missing).
# After a run of the whole suite (no ctest arguments), the packages are installed, used and
# uninstalled in a wine prefix of their own (scripts/test-windows-install.sh);
# TALVEN_INSTALL_TEST=1 runs that step after a part of the suite too, =0 leaves it out.
#   scripts/test-windows.sh [64-bit build dir] [ctest arguments...]
# With TALVEN_WINE_LOCALE=ja_JP.UTF-8 the suite runs as on a Japanese Windows (ANSI code
# page 932, user interface language 0411), in a wine prefix of its own (wine64-ja beside
# the usual one, with its own lock file), so that the two runs can follow one another
# without sharing a prefix. Only the tests that a locale changes are run there, with the
# cross-build check left to the first run.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-win}"
shift || true
install_test="${TALVEN_INSTALL_TEST:-}"
[ -n "$install_test" ] || { [ "$#" -eq 0 ] && install_test=1 || install_test=0; }
TALVEN_WIN32_BUILD="${TALVEN_WIN32_BUILD:-1}" scripts/build-windows.sh "$dir"

locale_tests=()
if [ -n "${TALVEN_WINE_LOCALE:-}" ]; then
  # Wine takes the code page and the language from the locale of the process it starts.
  export LC_ALL="$TALVEN_WINE_LOCALE" LANG="$TALVEN_WINE_LOCALE"
  export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/talven/wine64-${TALVEN_WINE_LOCALE%%_*}}"
  # The tests whose names, texts or code page follow the locale; the rest are the same in
  # every locale and ran in the first run (the dialog's other tests expect its English
  # texts).
  [ "$#" -eq 0 ] && locale_tests=(-R "${TALVEN_LOCALE_TESTS:-DoubleBytePaths|Utf16|WindowsPaths|Win32Text|MakeCliTest|ListCliTest|Win32DialogTest.(NamesBeyond|OpensWith)|Win32DialogProgramTest|EntryList|Settings}")
fi

. scripts/wine-env.sh
. scripts/wine-desktop.sh
talven_desktop_setup
trap 'talven_wine_stop; talven_desktop_stop' EXIT
talven_desktop_start
talven_wine_start
talven_wine_fonts
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2
# A test that fails is run once more: wine now and then fails to start a program at all
# (no output, within a few hundredths of a second; scripts/wine-run.sh says so). A test
# that fails twice fails the run, and the log keeps both attempts.
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2 \
  ${locale_tests[@]+"${locale_tests[@]}"} "$@"

# Where the Linux build is there too (scripts/build.sh build), both must write the same
# table and settings copy, and pass each other's tables.
if [ -x build/talven ] && [ -z "${TALVEN_WINE_LOCALE:-}" ]; then
  scripts/check-cross-build.sh build "$dir"
fi

if [ "$install_test" != 0 ]; then
  scripts/test-windows-install.sh "$dir"
fi
