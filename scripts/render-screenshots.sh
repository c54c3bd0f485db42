#!/bin/sh
# Renders the main dialog (English and Japanese, before and after a check) and the report
# viewer's window to PNG files under docs/, on Qt's offscreen platform: no display needed.
# Japanese glyphs need the Noto CJK fonts (Debian: fonts-noto-cjk).
#
#   scripts/render-screenshots.sh [build directory]      (default: build-shots)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-shots}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

cmake -S "$root" -B "$build" -G Ninja -DTALVEN_BUILD_TESTS=ON >/dev/null
ninja -C "$build" -j2 talven_render_screenshots

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$root/examples/sample/." "$work/"
mkdir -p "$root/docs"
# A fixed size of the fonts and a plain style, so the pictures do not depend on the desktop.
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 QT_STYLE_OVERRIDE=Fusion \
  "$build/talven_render_screenshots" "$work" "$root/docs"
