#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and runs the Windows test suite
# under wine64 with ctest, in one wine prefix with one wineserver kept up for the run.
# The dialog's tests need a desktop: an Xvfb started here (scripts/wine-desktop.sh, which
# also installs Xvfb, the Noto CJK fonts and the ja_JP.UTF-8 locale where missing).
# After a run of the whole suite (no ctest arguments), the packages are installed, used and
# uninstalled in a wine prefix of their own (scripts/test-windows-install.sh);
# TALVEN_INSTALL_TEST=1 runs that step after a part of the suite too, =0 leaves it out.
#   scripts/test-windows.sh [64-bit build dir] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-win}"
shift || true
install_test="${TALVEN_INSTALL_TEST:-}"
[ -n "$install_test" ] || { [ "$#" -eq 0 ] && install_test=1 || install_test=0; }
TALVEN_WIN32_BUILD="${TALVEN_WIN32_BUILD:-1}" scripts/build-windows.sh "$dir"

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
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2 "$@"

# Where the Linux build is there too (scripts/build.sh build), both must write the same
# table and settings copy, and pass each other's tables.
if [ -x build/talven ]; then
  scripts/check-cross-build.sh build "$dir"
fi

if [ "$install_test" != 0 ]; then
  scripts/test-windows-install.sh "$dir"
fi
