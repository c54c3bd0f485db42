#!/usr/bin/env bash
# Tests the Windows packages (scripts/package-windows.sh) under wine64, in a wine prefix of
# their own that is made afresh for each run (~/.cache/talven/wine64-msi, one run at a time
# under /tmp/talven-wine-msi.lock), so that installing never touches the prefix of the
# Windows suite:
#   - the zip holds the programs, the component, the example settings file and the README,
#     and its talven.exe tells the version the installer carries;
#   - msiexec /i installs per machine into Program Files\TALVEN with the Start-menu
#     shortcut and the component's class registered for the machine, and the starter
#     settings file into ProgramData\TALVEN, which the shortcut names and on which the
#     installed talven.exe makes a table (-MAKE -QUIET) and passes (-VERIFY -STATUS);
#   - the installed talven-list.exe lists a sample's files as a check finds them;
#   - the installed talven.exe makes a table and checks it (-MAKE, -VERIFY with a settings
#     file in a scratch folder), loads the component through that registration, and tells a
#     changed file;
#   - another build of the same version replaces the installed one, and keeps the
#     administrator's edit of the starter settings file;
#   - msiexec /x leaves nothing behind but that settings file and what the program wrote
#     beside it: no files, no folder, no shortcut, no registry keys.
# Output of the programs goes to files, and exit codes are checked (under wine a POSIX
# parent sees their low 8 bits: -1 passed is 255, -2 differs is 254).
#   scripts/test-windows-install.sh [64-bit build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-win}"

# One run at a time on this prefix, whoever starts it.
exec 9>/tmp/talven-wine-msi.lock
flock 9

packages="$(scripts/package-windows.sh "$dir")"
zip_path="$(sed -n '/\.zip$/p' <<<"$packages")"
msi_path="$(sed -n '/\.msi$/p' <<<"$packages")"
version="$(basename "$msi_path" .msi)"
version="${version#talven-}"
version="${version%-win64}"

# The prefix of this script alone, with its own wineserver, whatever session the caller
# (scripts/test-windows.sh) has open on the shared one. No Start-menu entries of the
# installed shortcut on this machine's desktop (winemenubuilder).
unset TALVEN_WINE_SESSION TALVEN_WINE_STARTED
export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/talven/wine64-msi"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
# The texts checked below are the English ones, whatever locale the caller runs in (the
# suite may run under a Japanese one); the prefix is made in this locale too.
export LC_ALL=C
. scripts/wine-env.sh
if [ -f "$WINEPREFIX/system.reg" ]; then
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
fi
rm -rf "$WINEPREFIX"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/talven-install-test.XXXXXX")"
finish() {
  talven_wine_stop
  rm -rf "$scratch"
}
trap finish EXIT
talven_wine_start

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Runs a Windows program with its output in files; sets $status.
run() {
  local name="$1"
  shift
  status=0
  "$TALVEN_WINE64" "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" </dev/null || status=$?
}
expect_status() {
  local what="$1" want="$2" name="$3"
  if [ "$status" -eq "$want" ]; then
    pass "$what (exit code $status)"
  else
    fail "$what: exit code $status, expected $want"
    sed 's/^/  | /' "$scratch/$name.out" "$scratch/$name.err" >&2
  fi
}
expect_output() {
  local what="$1" text="$2" name="$3"
  if grep -qF -- "$text" "$scratch/$name.out"; then
    pass "$what"
  else
    fail "$what: '$text' not in the output"
    sed 's/^/  | /' "$scratch/$name.out" >&2
  fi
}
# The text of a registry value of the 64-bit view, or nothing when it is missing.
registry_value() {
  local key="$1" value="$2" args=(/ve)
  [ -n "$value" ] && args=(/v "$value")
  "$TALVEN_WINE64" reg query "$key" "${args[@]}" 2>/dev/null </dev/null |
    tr -d '\r' | sed -n 's/^ *[^ ].*REG_SZ *//p'
}
registry_key_exists() {
  "$TALVEN_WINE64" reg query "$1" >/dev/null 2>&1 </dev/null
}

class_id="$(sed -n 's/^#define TALVEN_CHECKRUN_CLASS_ID "\(.*\)"$/\1/p' \
  src/platform/checkrun_abi.h)"
class_key="HKLM\\Software\\Classes\\CLSID\\$class_id"
drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/Program Files/TALVEN"
# The Start-menu folder of the shortcut. Windows puts a per-machine install's into the
# common Start menu (ProgramData); wine 8 into the user's. Either counts, neither may stay.
menu_dirs() {
  find "$drive_c" -type d -path "*/Start Menu/Programs/TALVEN" 2>/dev/null
}
installed_files=(talven.exe talven-view.exe talven-list.exe talven-checkrun.dll
                 talven-example.ini README.md talven.txt talven-view.txt talven-ja.txt)
data_dir="$drive_c/ProgramData/TALVEN"
starter='C:\ProgramData\TALVEN\talven.ini'

# --- The zip -------------------------------------------------------------------------
python3 -m zipfile -e "$zip_path" "$scratch/zip"
listing="$(cd "$scratch/zip" && find . -type f | sed 's|^\./||' | sort)"
expected="$(printf "talven-$version-win64/%s\n" "${installed_files[@]}" | sort)"
if [ "$listing" = "$expected" ]; then
  pass "the zip holds the programs, the component, the example settings file, README and the manual"
else
  fail "the zip holds:"$'\n'"$listing"$'\n'"expected:"$'\n'"$expected"
fi
run zip-version "$scratch/zip/talven-$version-win64/talven.exe" --version
expect_status "talven.exe of the zip starts" 0 zip-version
expect_output "talven.exe of the zip is version $version, as the installer" \
  "talven $version" zip-version

# --- Install ---------------------------------------------------------------------------
msi_windows="$("$TALVEN_WINE64" winepath -w "$msi_path" 2>/dev/null </dev/null | tr -d '\r')"
run install msiexec /i "$msi_windows" /qn
expect_status "msiexec /i installs" 0 install
for f in "${installed_files[@]}"; do
  [ -f "$install_dir/$f" ] || fail "not installed: Program Files\\TALVEN\\$f"
done
menu_dir="$(menu_dirs)"
if [ -n "$menu_dir" ] && [ -f "$menu_dir/TALVEN.lnk" ]; then
  pass "the Start-menu shortcut is ${menu_dir#"$drive_c/"}/TALVEN.lnk"
else
  fail "no Start-menu shortcut TALVEN\\TALVEN.lnk"
fi
# The shortcut opens the dialog on the starter settings file; its arguments are stored in
# the link as UTF-16 (or as ANSI text).
if [ -n "$menu_dir" ] && python3 - "$menu_dir/TALVEN.lnk" "-INI \"$starter\"" <<'PY'
import sys
data, want = open(sys.argv[1], "rb").read(), sys.argv[2]
sys.exit(0 if want.encode("utf-16-le") in data or want.encode("ascii") in data else 1)
PY
then
  pass "the shortcut opens the dialog with -INI \"$starter\""
else
  fail "the shortcut does not name -INI \"$starter\""
fi
if cmp -s packaging/windows/talven.ini "$data_dir/talven.ini"; then
  pass "the starter settings file is $starter"
else
  fail "no starter settings file $starter as packaging/windows/talven.ini"
fi
dll="$(registry_value "$class_key\\InprocServer32" "")"
if [ "$dll" = 'C:\Program Files\TALVEN\talven-checkrun.dll' ]; then
  pass "the component is registered for the machine at $dll"
else
  fail "InprocServer32 of $class_key is '$dll'"
fi
model="$(registry_value "$class_key\\InprocServer32" ThreadingModel)"
[ "$model" = Apartment ] || fail "ThreadingModel is '$model', expected Apartment"
if registry_key_exists "HKCU\\Software\\Classes\\CLSID\\$class_id"; then
  fail "the component is registered for the user as well"
fi

# --- The installed program on a sample ---------------------------------------------------
sample="$scratch/sample"
mkdir -p "$sample/bin" "$sample/data"
printf 'MZ sample program\r\n' >"$sample/bin/tool.exe"
printf '1,2,3\r\n' >"$sample/data/values.txt"
printf '[Main]\r\nColour=blue\r\n' >"$sample/data/sample.ini"
printf '%s\r\n' '[Program]' 'Name=Sample Tool' 'Version=2.1' '[File]' 'CheckTbl=talven.tbl' \
  'Result=check.tbl' '[CheckFiles]' '1=bin\tool.exe' '2=data\values.txt' \
  '3=data\sample.ini' '4=<Win.Sys>kernel32.dll' >"$sample/talven.ini"
ini="$("$TALVEN_WINE64" winepath -w "$sample/talven.ini" 2>/dev/null </dev/null | tr -d '\r')"
talven='C:\Program Files\TALVEN\talven.exe'

# The list of the sample's two folders, named from the settings file's folder, in the byte
# order of their paths, and the two folders walked; the settings file beside them is not in
# those folders.
sample_windows="$("$TALVEN_WINE64" winepath -w "$sample" 2>/dev/null </dev/null | tr -d '\r')"
run list 'C:\Program Files\TALVEN\talven-list.exe' --settings "$ini" \
  "$sample_windows\bin" "$sample_windows\data"
expect_status "the installed talven-list.exe lists the sample" 0 list
listed="$(tr -d '\r' <"$scratch/list.out")"
expected_list='[CheckFiles]
MaxNumber=3
1=bin\tool.exe
2=data\sample.ini
3=data\values.txt
[Folders]
MaxNumber=2
1=bin
2=data'
if [ "$listed" = "$expected_list" ]; then
  pass "talven-list.exe names the files as the settings file's list does"
else
  fail "talven-list.exe listed:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected_list"
fi

run make "$talven" -MAKE -INI "$ini"
expect_status "the installed talven.exe -MAKE makes the table" 0 make
[ -s "$sample/talven.tbl" ] || fail "no check table was made"

# With a plain parameter the check is bracketed by the component, which COM finds through
# the machine's registration: wine names each library it loads.
WINEDEBUG=+loaddll run verify "$talven" -VERIFY -INI "$ini" SAMPLE
expect_status "-VERIFY passes" 255 verify
expect_output "-VERIFY says it passed" "<< Integrity Check Passed >>" verify
[ -s "$sample/check.tbl" ] || fail "no check-result report was written"
if grep -qiF 'Program Files\\TALVEN\\talven-checkrun.dll' "$scratch/verify.err"; then
  pass "the check loaded the installed component"
else
  fail "the check did not load C:\\Program Files\\TALVEN\\talven-checkrun.dll"
fi

# --help names the manual that Windows has: the text beside talven.exe.
run help "$talven" --help
expect_output "--help names the manual beside talven.exe" "See talven.txt beside talven.exe" help

printf '1,2,4\r\n' >"$sample/data/values.txt"
run changed "$talven" -VERIFY -INI "$ini" SAMPLE
expect_status "-VERIFY tells a changed file" 254 changed
expect_output "-VERIFY says it failed" "<< Integrity Check Failed >>" changed

# The starter settings file as an installer's custom action would use it: -QUIET, so that no
# box waits where no one sees it, then a check for a script.
run starter-make "$talven" -MAKE -QUIET -INI "$starter"
expect_status "-MAKE -QUIET on the starter settings file makes its table" 0 starter-make
[ -s "$data_dir/talven.tbl" ] || fail "no check table was made in ProgramData\\TALVEN"
run starter-verify "$talven" -VERIFY -STATUS -INI "$starter"
expect_status "-VERIFY -STATUS on the starter settings file passes" 0 starter-verify
expect_output "-VERIFY on the starter settings file checked the three programs" \
  "Files checked: 3" starter-verify
# The administrator's edit, which no later install may undo.
printf '; edited by the administrator\r\n' >>"$data_dir/talven.ini"
edited="$(cat "$data_dir/talven.ini")"

# --- Another build of the same version -----------------------------------------------------
# A product of its own (a new product code): it replaces the installed one, so that one
# product stays, and uninstalling it leaves nothing (two products would share the files).
rebuilt="$(scripts/package-windows.sh "$dir" "$scratch/rebuilt" | sed -n '/\.msi$/p')"
rebuilt_windows="$("$TALVEN_WINE64" winepath -w "$rebuilt" 2>/dev/null </dev/null | tr -d '\r')"
run reinstall msiexec /i "$rebuilt_windows" /qn
expect_status "msiexec /i of another build replaces the installed one" 0 reinstall
products="$("$TALVEN_WINE64" reg query \
  'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null </dev/null |
  tr -d '\r' | grep -c 'DisplayName *REG_SZ *TALVEN$' || true)"
if [ "$products" -eq 1 ]; then
  pass "one TALVEN is installed after the second build"
else
  fail "$products TALVEN products are installed after the second build"
fi
[ -f "$install_dir/talven.exe" ] || fail "the second build left no talven.exe"
if [ "$(cat "$data_dir/talven.ini")" = "$edited" ]; then
  pass "the second build kept the edited settings file"
else
  fail "the second build did not keep the edited $starter"
fi
msi_windows="$rebuilt_windows"

# --- Uninstall ---------------------------------------------------------------------------
run uninstall msiexec /x "$msi_windows" /qn
expect_status "msiexec /x uninstalls" 0 uninstall
[ ! -e "$install_dir" ] || fail "left behind: $(cd "$drive_c" && find "Program Files/TALVEN")"
left_menu="$(menu_dirs)"
[ -z "$left_menu" ] || fail "left behind: $left_menu"
for key in "$class_key" "HKLM\\Software\\TALVEN"; do
  if registry_key_exists "$key"; then fail "left behind: registry key $key"; fi
done
if [ ! -e "$install_dir" ] && [ -z "$left_menu" ] && ! registry_key_exists "$class_key"; then
  pass "nothing of TALVEN is left after msiexec /x"
fi
# But the administrator's settings, table and report.
if [ "$(cat "$data_dir/talven.ini" 2>/dev/null)" = "$edited" ] && [ -s "$data_dir/talven.tbl" ]; then
  pass "msiexec /x keeps the settings file and the table in ProgramData\\TALVEN"
else
  fail "msiexec /x did not keep $starter and its table"
fi
# With the component gone the check still runs, unbracketed.
run unbracketed "$scratch/zip/talven-$version-win64/talven.exe" -VERIFY -INI "$ini" SAMPLE
expect_status "a check after uninstalling runs without the component" 254 unbracketed

if [ "$failures" -ne 0 ]; then
  echo "test-windows-install: $failures failure(s)" >&2
  exit 1
fi
echo "test-windows-install: all passed"
