# Sourced by the Windows test and screenshot scripts: what windows under wine need.
#
#   . scripts/wine-desktop.sh
#   talven_desktop_setup    # installs what is missing: Xvfb, the Noto CJK fonts
#                           # (scripts/install-packages.sh), the ja_JP.UTF-8 locale
#                           # (locale-gen; root or sudo)
#   talven_desktop_start    # an X server for wine's windows: Xvfb on a free display,
#                           # unless DISPLAY names one that answers; exports DISPLAY
#   talven_wine_fonts       # (after talven_wine_start) the Windows font names of the
#                           # dialogs mapped onto the Noto CJK fonts in the wine prefix
#   talven_desktop_stop     # ends the Xvfb started here
#
# Japanese runs need LC_ALL=ja_JP.UTF-8 with that locale generated, and Japanese glyphs
# (Debian fonts-noto-cjk). Where they cannot be had, the Japanese cases say so and skip.

TALVEN_SCRIPTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

talven_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else return 1; fi
}

talven_desktop_setup() {
  "$TALVEN_SCRIPTS/install-packages.sh" xvfb x11-utils xdotool fonts-noto-cjk locales >/dev/null ||
    echo "could not install Xvfb, xdotool, the Noto CJK fonts or the locales: the window tests may skip or fail" >&2
  local want
  for want in en_US ja_JP; do
    if ! locale -a 2>/dev/null | grep -qi "^${want}\.utf-\?8$"; then
      { [ -f /etc/locale.gen ] &&
        talven_sudo sed -i "s/^# *\(${want}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen &&
        talven_sudo locale-gen >/dev/null; } ||
        echo "could not generate the ${want}.UTF-8 locale: its dialog cases skip" >&2
    fi
  done
}

talven_desktop_start() {
  TALVEN_XVFB_PID=""
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed (apt-get install xvfb): no desktop for the window tests" >&2
    return 1
  fi
  local n=91
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  TALVEN_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start on $DISPLAY" >&2
  return 1
}

talven_desktop_stop() {
  if [ -n "${TALVEN_XVFB_PID:-}" ]; then
    kill "$TALVEN_XVFB_PID" 2>/dev/null || true
    wait "$TALVEN_XVFB_PID" 2>/dev/null || true
  fi
  TALVEN_XVFB_PID=""
}

# Wine has none of the Windows faces the dialogs and the viewer name; it draws them with
# the Noto CJK fonts. (On Windows the faces are the system's own.)
talven_wine_fonts() {
  fc-list 2>/dev/null | grep "Noto Sans CJK JP" >/dev/null || {
    echo "no Noto CJK fonts (apt-get install fonts-noto-cjk): Japanese text draws as boxes" >&2
    return 0
  }
  local reg="$WINEPREFIX/talven-fonts.reg"
  python3 - "$reg" <<'PY'
import sys
faces = {
    "\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af": "Noto Sans CJK JP",       # MS P Gothic
    "MS PGothic": "Noto Sans CJK JP",
    "\uff2d\uff33 \u30b4\u30b7\u30c3\u30af": "Noto Sans Mono CJK JP",          # MS Gothic
    "MS Gothic": "Noto Sans Mono CJK JP",
    "Consolas": "Noto Sans Mono CJK JP",
}
lines = ["Windows Registry Editor Version 5.00", "",
         "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]"]
lines += ['"%s"="%s"' % (k, v) for k, v in faces.items()]
with open(sys.argv[1], "w", encoding="utf-16") as f:
    f.write("\r\n".join(lines) + "\r\n")
PY
  "$TALVEN_WINE64" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1 || true
}

# A POSIX path as wine's Z: drive sees it.
winepath_of() {
  printf 'Z:%s' "$(printf '%s' "$1" | tr '/' '\\')"
}
