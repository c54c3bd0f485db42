#!/usr/bin/env bash
# Generates the benchmark data set in a directory (default: bench/data, git-ignored):
#
#   small/NNNNN.dat   20,000 files of 1 to 16 KiB, each with its own bytes
#   large/NN.dat      32 files of 32 MiB - 1 KiB (32,767 blocks of 1024 bytes): 1 GiB
#   talven.ini        one settings file listing all of them: [CheckFiles] 1..20032,
#                     FilenameLength 40, Band 1024, CheckTblIni not set
#   files.txt         the same files, one path a line, in list order (relative to the
#                     data directory)
#   sha256.txt        a sha256sum check list of the same files, made once here
#
# Why 32 MiB - 1 KiB and not larger files: a record carries at most 32,767 block sums, so
# with Band 1024 that is the largest file a table can hold; a larger one is refused with
# "Error: Get Exe Info.".
#
# Usage: bench/make_data.sh [directory] [small-count] [large-count]
# Needs about 1.2 GiB of free space. Sizes and contents are the same on every run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$here/data}
small_count=${2:-20000}
large_count=${3:-32}
large_bytes=$((32767 * 1024))

if [ "$small_count" -gt 99999 ] || [ "$large_count" -gt 99 ]; then
  echo "make_data.sh: at most 99999 small and 99 large files" >&2
  exit 2
fi

mkdir -p "$dir/small" "$dir/large"
cd "$dir"
rm -f small/*.dat large/*.dat talven.ini files.txt sha256.txt

echo "writing $small_count small files..."
# One process writes them all: slices of a random pool at varied offsets and lengths, so
# that no two files are alike and their sizes spread over 1 to 16 KiB.
head -c $((1 << 20)) /dev/urandom > small/.pool
perl -e '
  use strict; use warnings;
  my ($count) = @ARGV;
  open(my $p, "<:raw", "small/.pool") or die "pool: $!";
  local $/; my $pool = <$p>; close $p;
  srand(20240601);
  for my $i (1 .. $count) {
    my $size = 1024 + int(rand(15 * 1024 + 1));
    my $offset = int(rand(length($pool) - $size));
    my $name = sprintf("small/%05d.dat", $i);
    open(my $out, ">:raw", $name) or die "$name: $!";
    print $out substr($pool, $offset, $size) or die "$name: $!";
    close $out or die "$name: $!";
  }
' "$small_count"
rm -f small/.pool

echo "writing $large_count large files of $large_bytes bytes..."
for i in $(seq -f %02g 1 "$large_count"); do
  head -c "$large_bytes" /dev/urandom > "large/$i.dat"
done

{
  for i in $(seq -f %05g 1 "$small_count"); do echo "small/$i.dat"; done
  for i in $(seq -f %02g 1 "$large_count"); do echo "large/$i.dat"; done
} > files.txt

"$here/settings_for.sh" talven.tbl result.txt files.txt > talven.ini

echo "making the sha256sum check list..."
xargs -a files.txt -d '\n' sha256sum > sha256.txt

echo "data set in $dir: $(wc -l < files.txt) files, $(du -sh --apparent-size . | cut -f1)"
