#!/bin/sh
# The committed icons are the ones scripts/gen-icons.py draws: it draws them anew into a
# scratch folder and compares every file. Exits 77 (skipped) without python3.
#   tests/icons_test.sh <source directory>
set -u
source_dir=${1:?usage: icons_test.sh <source directory>}
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed; skipped"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$source_dir/scripts/gen-icons.py" "$scratch" >"$scratch/list" || exit 1
count=0
status=0
while read -r drawn; do
  committed=$source_dir/${drawn#"$scratch"/}
  count=$((count + 1))
  cmp -s "$drawn" "$committed" || { echo "differs from what gen-icons.py draws: $committed"; status=1; }
done <"$scratch/list"
[ "$count" -eq 10 ] || { echo "gen-icons.py drew $count icons, not 10"; status=1; }
[ "$status" -eq 0 ] && echo "all $count icons are as gen-icons.py draws them"
exit "$status"
