#!/usr/bin/env bash
# Esc cancels a check in the dialog, pressed as a person presses it: real key events on an
# X server (xdotool through the XTEST extension) to the dialog of the real program.
#   tests/escape_cancels_test.sh <source dir> <program> [runner...]
# program is talven (the Qt dialog, shown on the X server through xcb) or talven.exe with
# its runner (scripts/wine-run.sh: the native dialog under wine). Where DISPLAY answers the
# test uses that server, else it starts an Xvfb of its own. Without Xvfb or xdotool it
# ends with 77, as the suite's tests do that miss a tool: ctest shows it as skipped.
#
# Return starts a check of many files, and Escape follows it at once, while the check
# goes on (Execute, which had the focus, is disabled then). A check that Esc cancelled
# writes no report and leaves the exit code -3 (253 as an 8-bit status); the second Esc,
# once no check goes on, closes the dialog. Were Esc lost during the run, the check would
# finish and write its report, and the dialog would end with -1 (255).
set -euo pipefail
source_dir="$1"
program="$2"
shift 2
runner=("$@")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

missing() {
  echo "SKIPPED: $* (scripts/setup-debian.sh installs it)" >&2
  exit 77
}
command -v xdotool >/dev/null || missing "xdotool is not installed"
# shellcheck source=../scripts/wine-desktop.sh
. "$source_dir/scripts/wine-desktop.sh"
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  command -v Xvfb >/dev/null || missing "Xvfb is not installed"
fi
talven_desktop_start || fail "no X server for the key presses (Xvfb did not start)"

work="$(mktemp -d)"
dialog_pid=""
cleanup() {
  if [ -n "$dialog_pid" ]; then kill "$dialog_pid" 2>/dev/null || true; fi
  talven_desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT

# Enough files that a check lasts far longer than the time between the two keys.
files=20000
mkdir "$work/files"
{
  printf '[Program]\nName=Key Test\n[File]\nCheckTbl=talven.tbl\nResult=check.tbl\n'
  printf '[Mode]\nMakeTbl=0\n[CheckFiles]\n'
  for i in $(seq 1 "$files"); do
    printf 'x%d\n' "$i" > "$work/files/f$i.txt"
    printf '%d=files/f%d.txt\n' "$i" "$i"
  done
} > "$work/talven.ini"

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# The Qt dialog on this X server; wine ignores the variable.
export QT_QPA_PLATFORM=xcb
# Under the sanitizers, what the libraries Qt loads there keep (tests/lsan_qt_xcb.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$source_dir/tests/lsan_qt_xcb.supp"

"${runner[@]}" "$program" -MAKE -INI "$work/talven.ini" > "$work/make.out" 2>&1 ||
  fail "the table could not be made: $(cat "$work/make.out")"

"${runner[@]}" "$program" -INI "$work/talven.ini" > "$work/dialog.out" 2>&1 &
dialog_pid=$!

# The dialog's window, by its caption, once it is mapped.
window=""
for _ in $(seq 1 600); do
  window="$(xdotool search --onlyvisible --name '^Check the CheckData Files$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  kill -0 "$dialog_pid" 2>/dev/null || fail "the dialog ended before it showed: $(cat "$work/dialog.out")"
  sleep 0.1
done
[ -n "$window" ] || fail "no dialog window within 60 s"

# The keys go to the window that has the input focus; there is no window manager to give it.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 1
[ "$(xdotool getwindowfocus)" = "$window" ] || sleep 1
xdotool key --delay 0 Return Escape

# The cancelled check ends before its next file; then Esc closes the dialog.
sleep 2
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key Escape
status=""
for _ in $(seq 1 1200); do
  if ! kill -0 "$dialog_pid" 2>/dev/null; then
    set +e
    wait "$dialog_pid"
    status=$?
    set -e
    dialog_pid=""
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the dialog did not close within 120 s of the second Esc (was the check cancelled?)"

[ ! -e "$work/check.tbl" ] || fail "the check went through and wrote its report: Esc did not cancel it (exit status $status)"
case "$status" in
  253) ;;
  0) fail "the dialog closed without a check: Return did not reach Execute" ;;
  *) fail "exit status $status, not 253 (-3) of a cancelled check: $(cat "$work/dialog.out")" ;;
esac
echo "Esc cancelled the check; the dialog closed with 253"
