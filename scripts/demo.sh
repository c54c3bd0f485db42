#!/usr/bin/env bash
# The main job on the bundled example: make the check table of examples/sample, check
# the files against it, change one file, check again, and show the report.
set -uo pipefail
cd "$(dirname "$0")/.."
work="build/example"
rm -rf "$work" && mkdir -p "$work" && cp -r examples/sample/. "$work/"
talven="$PWD/build/talven"
view="$PWD/build/talven-view"
cd "$work"

echo "== talven -MAKE -INI talven.ini"
"$talven" -MAKE -INI talven.ini
echo "exit code $?; table: $(stat -c %s talven.tbl) bytes; settings copy: out/talven.ini"

echo; echo "== talven -VERIFY -INI talven.ini"
"$talven" -VERIFY -INI talven.ini
echo "exit code $?"

echo; echo "== after changing data/values.txt: talven -VERIFY -INI talven.ini"
echo "changed" >> data/values.txt
"$talven" -VERIFY -INI talven.ini
echo "exit code $?"

echo; echo "== talven-view --print check.tbl"
"$view" --print check.tbl
