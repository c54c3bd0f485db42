#!/usr/bin/env bash
# Builds the Debian package talven_<version>_<arch>.deb: configures a build for the prefix
# /usr (so that talven loads its check-run component from /usr/lib/talven and reads
# /etc/talven/talven.ini without -INI), builds the
# programs without the tests and benchmarks, and packs them with cpack. Prints the path of
# the package on standard output.
#
#   scripts/package.sh [build directory]      (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-deb}"
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTALVEN_COMPONENT_PATH=/usr/lib/talven/libtalven-checkrun.so \
  -DTALVEN_DEFAULT_SETTINGS=/etc/talven/talven.ini \
  -DTALVEN_BUILD_TESTS=OFF -DTALVEN_BUILD_BENCH=OFF >&2
cd "$dir"
rm -f talven_*.deb
cpack -G DEB >&2
ls "$PWD"/talven_*.deb
