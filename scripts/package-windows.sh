#!/usr/bin/env bash
# Packs the 64-bit Windows build (scripts/build-windows.sh) for installing on Windows:
#   talven-<version>-win64.zip  a folder talven-<version>-win64 with talven.exe,
#                               talven-view.exe, talven-list.exe, the sample check-run
#                               component talven-checkrun.dll, the example settings file
#                               talven-example.ini, README.md and the manual pages as
#                               text (talven.txt, talven-view.txt: UTF-8 with a
#                               byte-order mark, CR LF, as Notepad opens them), and the
#                               Japanese usage of both programs (talven-ja.txt)
#   talven-<version>-win64.msi  a per-machine installer of the same files into
#                               Program Files\TALVEN (packaging/windows/talven.wxs, wixl),
#                               with the starter settings file packaging/windows/talven.ini
#                               in ProgramData\TALVEN
# The version is the project's (CMake). Prints the paths of the two packages on standard
# output.
#   scripts/package-windows.sh [64-bit build dir] [output dir]
# The build dir defaults to build-win, the output dir to <build dir>/package.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
dir="${1:-build-win}"
out="${2:-$dir/package}"

scripts/install-packages.sh wixl msitools zip groff-base >&2
# The packages are 64-bit only: the 32-bit build is left out unless asked for.
TALVEN_WIN32_BUILD="${TALVEN_WIN32_BUILD:-0}" scripts/build-windows.sh "$dir" >&2

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$dir/CMakeCache.txt")"
# Windows Installer takes up to four numbers, the first three below 256, 256 and 65536.
if ! [[ "$version" =~ ^[0-9]{1,3}(\.[0-9]{1,5}){1,3}$ ]]; then
  echo "package-windows: no usable project version in $dir/CMakeCache.txt ('$version')" >&2
  exit 1
fi
# The class identifier under which the program looks the component up, from the one header
# that defines it.
class_id="$(sed -n 's/^#define TALVEN_CHECKRUN_CLASS_ID "\(.*\)"$/\1/p' \
  src/platform/checkrun_abi.h)"
if ! [[ "$class_id" =~ ^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$ ]]; then
  echo "package-windows: no class identifier in src/platform/checkrun_abi.h" >&2
  exit 1
fi

name="talven-$version-win64"
stage="$dir/package-stage"
rm -rf "$stage"
mkdir -p "$stage" "$out"
cmake --install "$dir" --prefix "$stage/install" --strip >&2
folder="$stage/$name"
mkdir -p "$folder"
for program in talven.exe talven-view.exe talven-list.exe talven-checkrun.dll; do
  if [ ! -f "$stage/install/bin/$program" ]; then
    echo "package-windows: the build of $dir installs no $program" >&2
    exit 1
  fi
  cp "$stage/install/bin/$program" "$folder/"
done
cp README.md "$folder/README.md"
cp examples/windows/talven-example.ini "$folder/talven-example.ini"
# The manual pages as text, since Windows has no man: what the CMake build fills in, filled
# in for this build (the component is found by its class identifier, the settings file by
# the portable rule).
for page in talven talven-view; do
  {
    printf '\xEF\xBB\xBF'
    printf 'The manual page %s(1). It is written for the Linux build; README.md, "The Windows\n' "$page"
    printf 'build", says what differs on Windows (paths, guards, the component, exit codes).\n\n'
    sed -e "s|@PROJECT_VERSION@|$version|g" \
        -e "s|@TALVEN_COMPONENT_PATH@|the COM class $class_id, talven-checkrun.dll|g" \
        -e "s|@TALVEN_DEFAULT_SETTINGS_SHOWN@|the program's own path, ending in .ini|g" \
        "docs/man/$page.1.in" | GROFF_NO_SGR=1 groff -man -Tutf8 -P-cbou
  } | sed 's/$/\r/' >"$folder/$page.txt"
done
# The manual pages are English; in Japanese there is the usage both programs print for
# --help, from the string table.
python3 - "$folder/talven-ja.txt" <<'PY'
import runpy
import sys

# The string table's texts, read from its generator without running it.
table = runpy.run_path("scripts/gen-string-table.py", run_name="string_table")["TEXTS"]
japanese = {ident: ja for ident, _, _, ja in table}
by_name = {name: ident for ident, name, _, _ in table}
page = ("TALVEN の使い方: talven --help と talven-view --help の内容です。\n"
        "詳しいﾏﾆｭｱﾙは talven.txt と talven-view.txt (英語) にあります。\n\n")
for name in ("kStrUsage", "kStrUsageManualText", "kStrViewUsage", "kStrViewUsageManualText"):
    page += japanese[by_name[name]]
    if name.endswith("ManualText"):
        page += "\n"
with open(sys.argv[1], "wb") as out:
    out.write(b"\xEF\xBB\xBF" + page.replace("\n", "\r\n").encode("utf-8"))
PY

zip_path="$(cd "$out" && pwd)/$name.zip"
msi_path="$(cd "$out" && pwd)/$name.msi"
rm -f "$zip_path" "$msi_path"
(cd "$stage" && zip -q -X -r "$zip_path" "$name")

# wixl takes each file's Source relative to the .wxs: a copy of it stands beside the files,
# with the starter settings file that only the installer carries.
cp "$root/packaging/windows/talven.wxs" "$folder/talven.wxs"
cp "$root/packaging/windows/talven.ini" "$folder/talven.ini"
(cd "$folder" && wixl -a x64 -D Version="$version" -D CheckRunClass="$class_id" \
   -o "$msi_path" talven.wxs) >&2
rm "$folder/talven.wxs" "$folder/talven.ini"
# The starter settings file's component is the administrator's once installed: permanent
# (16), so that neither an uninstall nor an upgrade's removal of the old version deletes it,
# and never overwritten (128) where it is there already; 256 is the 64-bit component wixl
# made. wixl writes neither attribute.
msibuild "$msi_path" -q \
  "UPDATE \`Component\` SET \`Attributes\` = 400 WHERE \`Component\` = 'Settings'"
if ! msiinfo export "$msi_path" Component | tr -d '\r' | grep -q $'^Settings\t.*\t400\t'; then
  echo "package-windows: the settings file's component did not become permanent" >&2
  exit 1
fi

echo "$zip_path"
echo "$msi_path"
