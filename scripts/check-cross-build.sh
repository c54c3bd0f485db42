#!/usr/bin/env bash
# For the same files and settings, the Windows build (under wine) and the Linux build must
# write the same bytes: the check table and the settings copy. A table made by either build
# must pass a check by the other.
#   scripts/check-cross-build.sh [Linux build dir] [Windows build dir]
# Both builds must exist (scripts/build.sh, scripts/build-windows.sh). Wine sees the Linux
# file system as drive Z:, so both programs read the very same files, with the same times.
set -euo pipefail
cd "$(dirname "$0")/.."
linux="$(cd "${1:-build}" && pwd)"
windows="$(cd "${2:-build-win}" && pwd)"
. scripts/wine-env.sh
talven_wine_start
work="$(mktemp -d)"
trap 'rm -rf "$work"; talven_wine_stop' EXIT

# One zone for both, so that local file times agree.
export TZ=UTC

data="$work/data"
mkdir -p "$data/sub" "$data/out"
printf 'alpha\n' > "$data/a.bin"
head -c 70000 /dev/urandom > "$data/sub/b.bin"
printf '' > "$data/empty-but-unlisted.bin"
printf 'charlie' > "$data/c.bin"
# Every form of entry name that means the same on both systems: plain, with a backslash,
# with a forward slash, and the current-directory form (stored as its bare name). The
# settings copy is named relative to the current directory, as the program resolves it.
printf '[Program]\r\nName=Cross\r\nVersion=1.0\r\n[File]\r\nFilenameLength=30\r\nCheckTblIni=out\\copy.ini\r\n[CheckSum]\r\nBand=1024\r\n[CheckFiles]\r\n1=a.bin\r\n2=sub\\b.bin\r\n3=sub/b.bin\r\n4=.\\c.bin\r\n' \
  > "$data/talven.ini"
windata="Z:$(printf '%s' "$data" | tr / '\\')"

run_linux() { (cd "$data" && "$linux/talven" "$@" >"$work/linux.out" 2>&1) && echo 0 || echo $?; }
run_windows() {
  (cd "$data" && "$TALVEN_WINE64" "$windows/talven.exe" "$@" >"$work/windows.out" 2>&1) && echo 0 || echo $?
}

fail=0
expect() {  # what, expected, got
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1 (expected $2, got $3)"; fail=1; fi
}
same_bytes() {  # what, file a, file b
  if cmp -s "$2" "$3"; then echo "ok: $1 byte-identical"; else
    echo "FAILED: $1 differs"; cmp "$2" "$3" || true; fail=1; fi
}

expect "Linux build makes the table" 0 "$(run_linux -MAKE -INI "$data/talven.ini")"
mv "$data/talven.tbl" "$work/linux.tbl"
mv "$data/out/copy.ini" "$work/linux-copy.ini"
expect "Windows build makes the table" 0 "$(run_windows -MAKE -INI "$windata\\talven.ini")"
mv "$data/talven.tbl" "$work/windows.tbl"
mv "$data/out/copy.ini" "$work/windows-copy.ini"
same_bytes "check table" "$work/linux.tbl" "$work/windows.tbl"
same_bytes "settings copy" "$work/linux-copy.ini" "$work/windows-copy.ini"

# With the digest asked for, both write seals of the same digests in the same order; the
# paths are each system's own (a Windows path's backslashes are escaped, the line then
# starting with one), and so are the attribute comments.
printf '[File]\r\nFilenameLength=30\r\nCheckTbl=digest.tbl\r\nResult=digest.rpt\r\n[CheckSum]\r\nBand=1024\r\nDigest=SHA256\r\n[CheckFiles]\r\n1=a.bin\r\n2=sub\\b.bin\r\n3=.\\c.bin\r\n' \
  > "$data/digest.ini"
digests() { grep -v '^#' "$1" | sed 's/^\\//' | cut -c1-64; }
expect "Linux build makes the sealed table" 0 "$(run_linux -MAKE -INI "$data/digest.ini")"
digests "$data/digest.tbl.sha256" > "$work/linux.digests"
expect "Windows build makes the sealed table" 0 "$(run_windows -MAKE -INI "$windata\\digest.ini")"
digests "$data/digest.tbl.sha256" > "$work/windows.digests"
same_bytes "seal's digests" "$work/linux.digests" "$work/windows.digests"
[ "$(wc -l < "$work/linux.digests")" = 3 ] || { echo "FAILED: the seal holds $(wc -l < "$work/linux.digests") digests"; fail=1; }

# Exit code -1 (passed) arrives as 255 from both: wine hands a POSIX parent 8 bits.
cp "$work/linux.tbl" "$data/talven.tbl"
expect "Windows build passes the Linux table" 255 "$(run_windows -VERIFY -INI "$windata\\talven.ini")"
grep -q 'Integrity Check Passed' "$work/windows.out" || { echo "FAILED: Windows verdict"; cat "$work/windows.out"; fail=1; }
cp "$work/windows.tbl" "$data/talven.tbl"
expect "Linux build passes the Windows table" 255 "$(run_linux -VERIFY -INI "$data/talven.ini")"
grep -q 'Integrity Check Passed' "$work/linux.out" || { echo "FAILED: Linux verdict"; cat "$work/linux.out"; fail=1; }
# The check reports are made of the same bytes too, but for the time of the check.
printf 'alpha!\n' > "$data/a.bin"
expect "Windows build finds the changed file" 254 "$(run_windows -VERIFY -INI "$windata\\talven.ini")"
expect "Linux build finds the changed file" 254 "$(run_linux -VERIFY -INI "$data/talven.ini")"

[ "$fail" = 0 ] && echo "cross-build check: passed" || echo "cross-build check: FAILED"
exit "$fail"
