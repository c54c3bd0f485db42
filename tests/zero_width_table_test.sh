#!/bin/sh
# The committed table of zero-width characters is the one scripts/gen-zero-width.py writes
# from this machine's Python. Exits 77 (skipped) without python3.
#   tests/zero_width_table_test.sh <source directory>
set -u
source_dir=${1:?usage: zero_width_table_test.sh <source directory>}
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed; skipped"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$source_dir/scripts/gen-zero-width.py" "$scratch/table.inc" >/dev/null || exit 1
committed=$source_dir/src/text/zero_width_ranges.inc
if ! cmp -s "$scratch/table.inc" "$committed"; then
  # Another Unicode version draws another table: say which.
  echo "differs from what gen-zero-width.py writes: $committed"
  diff "$committed" "$scratch/table.inc" | head -20
  exit 1
fi
echo "the zero-width table is as gen-zero-width.py writes it"
