#!/usr/bin/env bash
# Times a check in the native dialog against the window-less check (-VERIFY) of the same
# Windows build under wine, on a list of many small files, in alternating pairs: the dialog's
# Execute is pressed as a key (xdotool, on the X server of DISPLAY or an Xvfb started here)
# and its check is timed from the key to the report's being written; -VERIFY from its start
# to its end (which includes wine's start of a process, about a second: the dialog's runs do
# not pay it). Prints each pair and the medians.
#   bench/dialog-wine.sh [talven.exe] [files] [pairs]
#     talven.exe  default: build-win/talven.exe of this repository (this script builds nothing)
#     files       default 20000
#     pairs       default 5
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
program="$(realpath "${1:-build-win/talven.exe}")"
files="${2:-20000}"
pairs="${3:-5}"
run=("$root/scripts/wine-run.sh")

command -v xdotool >/dev/null || { echo "xdotool is not installed (scripts/setup-debian.sh)" >&2; exit 1; }
. scripts/wine-desktop.sh
talven_desktop_start
work="$(mktemp -d)"
dialog_pid=""
cleanup() {
  if [ -n "$dialog_pid" ]; then kill "$dialog_pid" 2>/dev/null || true; fi
  talven_desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/files"
{
  printf '[File]\nCheckTbl=talven.tbl\nResult=check.tbl\n[Mode]\nMakeTbl=0\n[CheckFiles]\n'
  for i in $(seq 1 "$files"); do
    head -c $((1000 + i % 3000)) /dev/zero > "$work/files/f$i.bin"
    printf '%d=files/f%d.bin\n' "$i" "$i"
  done
} > "$work/talven.ini"
"${run[@]}" "$program" -MAKE -INI "$work/talven.ini" > /dev/null
# -VERIFY checks a copy of the table: the dialog's process holds the guard of its own.
cp "$work/talven.tbl" "$work/verify.tbl"
sed -e 's/^CheckTbl=.*/CheckTbl=verify.tbl/' -e 's/^Result=.*/Result=verify.res/' \
  "$work/talven.ini" > "$work/verify.ini"

now() { date +%s.%N; }
# Seconds until the report is newer than the file mark.
wait_report() {
  while [ ! "$work/check.tbl" -nt "$work/mark" ]; do sleep 0.02; done
}

# The dialog of one check: opened, Execute pressed as a key, timed to the report's write,
# then closed (the window-less check is refused while the dialog holds the instance).
dialog_check() {
  "${run[@]}" "$program" -INI "$work/talven.ini" > /dev/null 2>&1 &
  dialog_pid=$!
  local window="" start
  for _ in $(seq 1 600); do
    window="$(xdotool search --onlyvisible --name '^Check the CheckData Files$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no dialog window" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 0.5
  touch "$work/mark"
  sleep 1.1  # the report's time must pass the mark's
  start="$(now)"
  xdotool key Return
  wait_report
  echo "$(now) - $start" | bc
  sleep 1  # the run's end reaches the dialog
  xdotool key Escape
  wait "$dialog_pid" || true
  dialog_pid=""
}

dialog_times=()
verify_times=()
echo "| pair | dialog (s) | -VERIFY (s) |"
echo "|---|---|---|"
for pair in $(seq 0 "$pairs"); do
  dialog="$(dialog_check)"
  start="$(now)"
  status=0
  "${run[@]}" "$program" -VERIFY -INI "$work/verify.ini" > "$work/verify.out" 2>&1 || status=$?
  [ "$status" -eq 255 ] || { echo "-VERIFY ended with $status: $(cat "$work/verify.out")" >&2; exit 1; }
  verify="$(echo "$(now) - $start" | bc)"
  if [ "$pair" -eq 0 ]; then continue; fi  # the warm-up pair
  dialog_times+=("$dialog")
  verify_times+=("$verify")
  echo "| $pair | $dialog | $verify |"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo
echo "median: dialog $(median "${dialog_times[@]}") s, -VERIFY $(median "${verify_times[@]}") s ($files files)"
