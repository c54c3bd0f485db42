# Sourced by the Windows build's scripts: one wine prefix and one wineserver for a whole
# test session.
#
#   . scripts/wine-env.sh
#   talven_wine_start     # makes the prefix once, starts a wineserver that stays up
#   ...                   # wine64 programs, ctest with scripts/wine-run.sh as emulator
#   talven_wine_stop      # ends that wineserver
#
# Debian installs wine64 outside PATH; its "wineserver" wrapper makes the server quit as
# soon as no program runs, so every start would pay for a new server. The server binary is
# therefore started directly, persistent (-p), and stopped at the end.

: "${TALVEN_WINE_DIR:=/usr/lib/wine}"
export TALVEN_WINE64="${TALVEN_WINE64:-$TALVEN_WINE_DIR/wine64}"
export WINESERVER="${WINESERVER:-$TALVEN_WINE_DIR/wineserver64}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/talven/wine64}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No browser engine or .NET runtime: a fresh prefix would otherwise offer to fetch them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
export WINEARCH=win64

# Makes the prefix when it is missing. Several callers may race for it (ctest -j2 runs two
# programs at once); a lock file beside the prefix lets one of them make it.
talven_wine_prefix() {
  if [ -f "$WINEPREFIX/system.reg" ]; then return 0; fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$TALVEN_WINE64" wineboot -i >/dev/null 2>&1
      "$WINESERVER" -w
    fi
  ) 9>"$WINEPREFIX.lock"
  [ -f "$WINEPREFIX/system.reg" ]
}

talven_wine_start() {
  if [ ! -x "$TALVEN_WINE64" ] || [ ! -x "$WINESERVER" ]; then
    "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" wine64 >/dev/null || true
  fi
  if [ ! -x "$TALVEN_WINE64" ] || [ ! -x "$WINESERVER" ]; then
    echo "wine64 is not installed (scripts/install-packages.sh wine64)" >&2
    return 1
  fi
  talven_wine_prefix || { echo "could not make the wine prefix $WINEPREFIX" >&2; return 1; }
  # Inside a script that has started the server already, there is nothing more to do.
  if [ -n "${TALVEN_WINE_SESSION:-}" ]; then return 0; fi
  # A server of this prefix that is already up is used as it is; one that a single wine
  # start left behind ends within seconds, and then a persistent one takes its place. Only
  # a server started here is stopped by talven_wine_stop.
  TALVEN_WINE_STARTED=""
  if "$WINESERVER" -p 2>/dev/null; then
    TALVEN_WINE_STARTED=1
  elif timeout 10 "$WINESERVER" -w 2>/dev/null && "$WINESERVER" -p 2>/dev/null; then
    TALVEN_WINE_STARTED=1
  fi
  # The first program of a server session starts wine's own services, which inherit its
  # standard output and keep it open: a caller reading that output to its end (ctest's
  # listing of the tests) would wait for them. A first program without output starts them.
  "$TALVEN_WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  export TALVEN_WINE_SESSION=1
  return 0
}

talven_wine_stop() {
  if [ -n "${TALVEN_WINE_STARTED:-}" ]; then
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
  fi
  TALVEN_WINE_STARTED=""
  unset TALVEN_WINE_SESSION
}
