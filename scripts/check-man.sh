#!/bin/sh
# Renders manual pages (plain or gzip-compressed) and fails on any warning: groff with
# every warning on, and man --warnings where man-db is installed. Exits 77 (skipped) when
# groff is missing.
#   scripts/check-man.sh <page>...
set -u
if ! command -v groff >/dev/null 2>&1; then
  echo "check-man: groff is not installed; skipped"
  exit 77
fi
[ "$#" -gt 0 ] || { echo "usage: check-man.sh <page>..." >&2; exit 2; }
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for page in "$@"; do
  if [ ! -s "$page" ]; then
    echo "$page: missing or empty"
    status=1
    continue
  fi
  case $page in
    *.gz) gzip -dc "$page" | groff -man -ww -z -Tutf8 >"$log" 2>&1 ;;
    *) groff -man -ww -z -Tutf8 "$page" >"$log" 2>&1 ;;
  esac
  if command -v man >/dev/null 2>&1; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>>"$log" >/dev/null
  fi
  if [ -s "$log" ]; then
    echo "$page: warnings:"
    cat "$log"
    status=1
  else
    echo "$page: renders without warnings"
  fi
done
exit "$status"
