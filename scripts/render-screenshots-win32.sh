#!/usr/bin/env bash
# Renders the Windows dialog (English and Japanese, before and after a check) and
# talven-view.exe's window to PNG files under docs/, running the Windows build under wine64
# on an Xvfb desktop. Each language runs in a wine prefix of its own, started in that
# language's locale (the Japanese one has ANSI code page 932, as a Japanese Windows). The
# Japanese check runs on a folder, a program name and a file with Japanese names, one of them
# with a backslash as the second byte of a character. Needs the Windows build
# (scripts/build-windows.sh), ImageMagick's import and xdotool.
#
#   scripts/render-screenshots-win32.sh [64-bit build dir]      (default: build-win)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$root/${1:-build-win}"
command -v import >/dev/null || scripts/install-packages.sh imagemagick
command -v xdotool >/dev/null || scripts/install-packages.sh xdotool
. scripts/wine-desktop.sh
talven_desktop_setup
talven_desktop_start
work="$(mktemp -d)"
trap 'talven_desktop_stop; rm -rf "$work"' EXIT

# Waits for a window of this title and prints its id.
find_window() {
  local title="$1" id="" i
  for i in $(seq 1 100); do
    id="$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "no window \"$title\"" >&2
  return 1
}

# Saves the window after its first paint.
shoot() {
  sleep 1
  import -window "$1" "$2"
  echo "$2"
}

for lang in en ja; do
  if [ "$lang" = ja ]; then
    locale="ja_JP.UTF-8"; title="CheckDataの改ざんﾁｪｯｸ"
    folder="検査データ"; name="改ざん検査ソフト"; extra="ソフト表.txt"
  else
    locale="en_US.UTF-8"; title="Check the CheckData Files"
    folder="sample"; name="Sample Tool"; extra="notes.txt"
  fi
  (
    export LC_ALL="$locale" LANG="$locale"
    export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/talven/wine64-shots-$lang"
    . scripts/wine-env.sh
    talven_wine_start
    talven_wine_fonts
    trap 'talven_wine_stop' EXIT
    dir="$work/$lang/$folder"
    mkdir -p "$dir"
    cp -R examples/sample/. "$dir/"
    echo "A file listed by a name of the system's code page." > "$dir/$extra"
    # The settings file in the system's code page, as Notepad writes it there.
    sed -e "s/^Name=.*/Name=$name/" -e "\$a 4=$extra" examples/sample/talven.ini |
      iconv -f UTF-8 -t "$([ "$lang" = ja ] && echo CP932 || echo CP1252)" > "$dir/talven.ini"
    cd "$dir"
    "$TALVEN_WINE64" "$build/talven.exe" -MAKE -INI talven.ini >/dev/null 2>&1 || true
    "$TALVEN_WINE64" "$build/talven.exe" -INI talven.ini >/dev/null 2>&1 &
    dialog=$!
    id="$(find_window "$title")"
    shoot "$id" "$root/docs/dialog-win32-$lang.png"
    # Execute is the default button: Enter runs the check, and the closing text stays.
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key --window "$id" Return
    sleep 3
    shoot "$id" "$root/docs/dialog-win32-$lang-checked.png"
    kill "$dialog" 2>/dev/null || true
    "$TALVEN_WINE64" "$build/talven-view.exe" check.tbl >/dev/null 2>&1 &
    viewer=$!
    shoot "$(find_window "check.tbl - talven-view")" "$root/docs/viewer-win32-$lang.png"
    kill "$viewer" 2>/dev/null || true
  )
done
