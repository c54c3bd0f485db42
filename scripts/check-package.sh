#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), unpacks it into a scratch folder and
# checks it: the control fields, the component path compiled into talven, and the install
# tree (scripts/check-install-tree.sh).
#
#   scripts/check-package.sh [build directory]      (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh "$@")
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

[ "$(dpkg-deb --field "$deb" Package)" = talven ] || fail "the package is not named talven"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libqt6widgets6; do
  case $depends in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
# Nothing outside /usr, and talven looks for the component where the package puts it.
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"
grep -qaF /usr/lib/talven/libtalven-checkrun.so "$root/usr/bin/talven" ||
  fail "talven does not load its component from /usr/lib/talven"

scripts/check-install-tree.sh "$root/usr" || failures=$((failures + 1))

# The systemd examples, pointed at the unpacked talven, where systemd-analyze is installed.
if command -v systemd-analyze >/dev/null 2>&1; then
  units=$root/units
  mkdir "$units"
  for unit in talven-check.service talven-check.timer; do
    sed "s#/usr/bin/talven#$root/usr/bin/talven#" \
      "$root/usr/share/doc/talven/examples/systemd/$unit" >"$units/$unit"
  done
  if systemd-analyze verify --man=no "$units/talven-check.service" "$units/talven-check.timer"
  then
    echo "systemd-analyze verify: the service and the timer are valid"
  else
    fail "systemd-analyze verify rejects the systemd examples"
  fi
else
  echo "systemd-analyze is not installed; the systemd examples are not verified"
fi
if [ "$failures" -gt 0 ]; then
  echo "the package $deb failed $failures check(s)"
  exit 1
fi
echo "the package $deb is complete"
