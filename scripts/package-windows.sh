#!/usr/bin/env bash
# Packs the 64-bit Windows build (scripts/build-windows.sh) for installing on Windows:
#   talven-<version>-win64.zip  a folder talven-<version>-win64 with talven.exe,
#                               talven-view.exe, talven-list.exe, the sample check-run
#                               component talven-checkrun.dll, the example settings file
#                               talven-example.ini and README.md
#   talven-<version>-win64.msi  a per-machine installer of the same files into
#                               Program Files\TALVEN (packaging/windows/talven.wxs, wixl)
# The version is the project's (CMake). Prints the paths of the two packages on standard
# output.
#   scripts/package-windows.sh [64-bit build dir] [output dir]
# The build dir defaults to build-win, the output dir to <build dir>/package.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
dir="${1:-build-win}"
out="${2:-$dir/package}"

scripts/install-packages.sh wixl zip >&2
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

zip_path="$(cd "$out" && pwd)/$name.zip"
msi_path="$(cd "$out" && pwd)/$name.msi"
rm -f "$zip_path" "$msi_path"
(cd "$stage" && zip -q -X -r "$zip_path" "$name")

# wixl takes each file's Source relative to the .wxs: a copy of it stands beside the files.
cp "$root/packaging/windows/talven.wxs" "$folder/talven.wxs"
(cd "$folder" && wixl -a x64 -D Version="$version" -D CheckRunClass="$class_id" \
   -o "$msi_path" talven.wxs) >&2
rm "$folder/talven.wxs"

echo "$zip_path"
echo "$msi_path"
