#!/usr/bin/env bash
# Renders the Windows dialog (English and Japanese) and talven-view.exe's window to PNG
# files under docs/, running the Windows build under wine64 on an Xvfb desktop. Needs the
# Windows build (scripts/build-windows.sh) and ImageMagick's import.
#
#   scripts/render-screenshots-win32.sh [64-bit build dir]      (default: build-win)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$root/${1:-build-win}"
command -v import >/dev/null || scripts/install-packages.sh imagemagick
. scripts/wine-env.sh
. scripts/wine-desktop.sh
talven_desktop_setup
talven_desktop_start
talven_wine_start
talven_wine_fonts
work="$(mktemp -d)"
trap 'talven_wine_stop; talven_desktop_stop; rm -rf "$work"' EXIT

# Waits for a window of this title and saves it; then closes it.
shoot() {
  local title="$1" out="$2" id="" i
  for i in $(seq 1 100); do
    id="$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -1 || true)"
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || { echo "no window \"$title\"" >&2; return 1; }
  sleep 1  # the first paint
  import -window "$id" "$out"
  echo "$out"
}

for lang in en ja; do
  rm -rf "$work/$lang"
  mkdir -p "$work/$lang"
  cp -R examples/sample/. "$work/$lang/"
  if [ "$lang" = ja ]; then locale="ja_JP.UTF-8"; title="CheckDataの改ざんﾁｪｯｸ"; else
    locale="en_US.UTF-8"; title="Check the CheckData Files"; fi
  (
    cd "$work/$lang"
    export LC_ALL="$locale"
    "$TALVEN_WINE64" "$build/talven.exe" -MAKE -VERIFY -INI talven.ini >/dev/null || true
    "$TALVEN_WINE64" "$build/talven.exe" -INI talven.ini >/dev/null 2>&1 &
    dialog=$!
    shoot "$title" "$root/docs/dialog-win32-$lang.png"
    kill "$dialog" 2>/dev/null || true
    "$TALVEN_WINE64" "$build/talven-view.exe" check.tbl >/dev/null 2>&1 &
    viewer=$!
    shoot "check.tbl - talven-view" "$root/docs/viewer-win32-$lang.png"
    kill "$viewer" 2>/dev/null || true
  )
done
