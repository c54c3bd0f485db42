#!/bin/sh
# Checks an installed TALVEN tree: every file in its place, the icons at their sizes, the
# manual pages render without a warning, the desktop entry is valid, and the installed
# programs answer --help and --version without a display. A check whose tool is missing
# (groff, desktop-file-validate) is skipped with a note.
#   scripts/check-install-tree.sh <prefix directory>    e.g. <unpacked package>/usr
set -u
here=$(cd "$(dirname "$0")" && pwd)
prefix=${1:?usage: check-install-tree.sh <prefix directory>}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for file in bin/talven bin/talven-view bin/talven-list share/talven/talven-check-failed; do
  [ -x "$prefix/$file" ] || fail "$file is missing or not executable"
done
for file in \
  lib/talven/libtalven-checkrun.so lib/talven/libtalven-dialog.so \
  share/man/man1/talven.1.gz share/man/man1/talven-view.1.gz share/man/man1/talven-list.1.gz \
  share/applications/talven.desktop \
  share/doc/talven/README.md share/doc/talven/docs/dialog-en.png \
  share/doc/talven/examples/sample/talven.ini \
  share/doc/talven/examples/systemd/talven-check.service \
  share/doc/talven/examples/systemd/talven-check-failed.service \
  share/doc/talven/examples/systemd/talven-check.timer; do
  [ -s "$prefix/$file" ] || fail "$file is missing or empty"
done

# A PNG holds its width and height as big-endian words at bytes 16 and 20.
for size in 16 32 48 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/talven.png
  if [ ! -s "$icon" ]; then
    fail "the ${size}x${size} icon is missing"
    continue
  fi
  dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' \n' ' ')
  word=" 0 0 $((size / 256)) $((size % 256))"
  [ "$dims" = "$word$word " ] || fail "the ${size}x${size} icon is not $size pixels square"
done

sh "$here/check-man.sh" "$prefix/share/man/man1/talven.1.gz" \
  "$prefix/share/man/man1/talven-view.1.gz" "$prefix/share/man/man1/talven-list.1.gz"
case $? in 0 | 77) ;; *) fail "a manual page renders with warnings" ;; esac

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$prefix/share/applications/talven.desktop" ||
    fail "the desktop entry is not valid"
else
  echo "desktop-file-validate is not installed; the desktop entry is not validated"
fi

# The installed programs, without a display.
for program in talven talven-view talven-list; do
  [ -x "$prefix/bin/$program" ] || continue
  for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/$program" "$option")
    code=$?
    [ "$code" -eq 0 ] || fail "$program $option ended with $code"
    case $option:$out in
      --help:"usage: $program "*) ;;
      --version:"$program "[0-9]*) ;;
      *) fail "$program $option printed: $out" ;;
    esac
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) of $prefix failed"
  exit 1
fi
echo "the install tree $prefix is complete"
