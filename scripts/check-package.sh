#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), unpacks it into a scratch folder and
# checks it: the control fields, the component path compiled into talven, the install
# tree (scripts/check-install-tree.sh), the settings file it installs (a conffile, checking
# the package's own programs, which a making and a checking run of the unpacked programs
# pass), and lintian's verdict.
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
for library in libc6 libqt6widgets6 libssl; do
  case $depends in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
# Nothing outside /usr but the settings file and the state folder, and talven looks for
# the component where the package puts it.
outside=$(cd "$root" && find . -mindepth 1 ! -path './usr' ! -path './usr/*' |
  grep -vxF -e ./etc -e ./etc/talven -e ./etc/talven/talven.ini -e ./var -e ./var/lib \
    -e ./var/lib/talven || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
grep -qaF /usr/lib/talven/libtalven-checkrun.so "$root/usr/bin/talven" ||
  fail "talven does not load its component from /usr/lib/talven"

scripts/check-install-tree.sh "$root/usr" || failures=$((failures + 1))
[ -s "$root/usr/share/doc/talven/copyright" ] || fail "the copyright file is missing"

# The settings file: the administrator's (a conffile), checking the package's programs with
# the digest asked for, with its table and report in /var/lib/talven, a folder that only
# root writes.
control=$root/control
dpkg-deb -e "$deb" "$control"
[ "$(cat "$control/conffiles" 2>/dev/null)" = /etc/talven/talven.ini ] ||
  fail "/etc/talven/talven.ini is not the package's one conffile"
ini=$root/etc/talven/talven.ini
for program in /usr/bin/talven /usr/bin/talven-view /usr/bin/talven-list \
  /usr/lib/talven/libtalven-checkrun.so /usr/lib/talven/libtalven-dialog.so; do
  grep -qx "[0-9]*=$program" "$ini" || fail "talven.ini does not list $program"
  [ -s "$root$program" ] || fail "talven.ini lists $program, which the package lacks"
done
awk '/^\[/ { section = $0 } section == "[CheckSum]" && $0 == "Digest=SHA256" { on = 1 }
  END { exit !on }' "$ini" || fail "talven.ini does not ask for the digest ([CheckSum] Digest=SHA256)"
[ -d "$root/var/lib/talven" ] || fail "the package has no folder /var/lib/talven"
[ "$(stat -c %a "$root/var/lib/talven")" = 755 ] ||
  fail "/var/lib/talven may be written by others than root"
# A making and a checking run of the unpacked programs on the installed settings, its
# names moved into the unpacked tree: the settings file reaches its table folder.
sed "s#=/usr/#=$root/usr/#" "$ini" >"$root/etc/talven/unpacked.ini"
sed -i 's/^FilenameLength=.*/FilenameLength=255/' "$root/etc/talven/unpacked.ini"
guards=$root/guards
mkdir -m 700 "$guards"
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= XDG_RUNTIME_DIR="$guards" \
    "$root/usr/bin/talven" "$@" -INI "$root/etc/talven/unpacked.ini"
}
# Without -INI the packaged talven reads /etc/talven/talven.ini, and says so.
"$root/usr/bin/talven" --help | grep -qxF "Without -INI this build reads /etc/talven/talven.ini." ||
  fail "talven --help does not name /etc/talven/talven.ini as the default settings file"
zcat "$root/usr/share/man/man1/talven.1.gz" | grep -qxF "This build reads /etc/talven/talven.ini." ||
  fail "talven(1) does not name /etc/talven/talven.ini as the default settings file"
if run -MAKE >"$root/make.log" && [ -s "$root/var/lib/talven/talven.tbl" ]; then
  code=0
  run -VERIFY >"$root/verify.log" || code=$?
  [ "$code" -eq 255 ] || fail "the installed settings do not check: $code $(cat "$root/verify.log")"
  [ -s "$root/var/lib/talven/check.tbl" ] || fail "no report in /var/lib/talven"
else
  fail "the installed settings make no table in /var/lib/talven: $(cat "$root/make.log")"
fi

# lintian: no error and no warning (the overrides, each with its reason, are in the
# package: usr/share/lintian/overrides/talven).
if command -v lintian >/dev/null 2>&1; then
  if lintian --fail-on error,warning "$deb"; then
    echo "lintian: no errors, no warnings"
  else
    fail "lintian reports errors or warnings"
  fi
else
  echo "lintian is not installed (scripts/install-packages.sh lintian); the package is not linted"
fi

# The systemd examples, pointed at the unpacked talven, where systemd-analyze is installed.
if command -v systemd-analyze >/dev/null 2>&1; then
  units=$root/units
  mkdir "$units"
  for unit in talven-check.service talven-check.timer talven-check-failed.service; do
    sed -e "s#/usr/bin/talven#$root/usr/bin/talven#" \
      -e "s#/usr/share/talven/#$root/usr/share/talven/#" \
      "$root/usr/share/doc/talven/examples/systemd/$unit" >"$units/$unit"
  done
  if systemd-analyze verify --man=no "$units/talven-check.service" "$units/talven-check.timer" \
    "$units/talven-check-failed.service"
  then
    echo "systemd-analyze verify: the services and the timer are valid"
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
