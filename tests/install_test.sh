#!/bin/sh
# Installs the build into a scratch prefix with cmake --install and checks the tree
# (scripts/check-install-tree.sh).
#   tests/install_test.sh <cmake> <build directory> <source directory>
set -u
cmake=$1 build=$2 source_dir=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cmake" --install "$build" --prefix "$scratch/usr" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; exit 1; }
sh "$source_dir/scripts/check-install-tree.sh" "$scratch/usr"
