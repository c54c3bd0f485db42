#!/usr/bin/env bash
# Generates the benchmark data set in a directory (default: bench/data, git-ignored):
#
#   small/NNNNN.dat   32,767 files of 1 to 16 KiB, each with its own bytes (the most
#                     entries a table holds; the timed sets take the first 1,000 to 32,767)
#   large/NN.dat      64 files of 16 MiB (16,384 blocks of 1024 bytes): 1 GiB
#   talven.ini        one settings file listing the first 20,000 small files and the large
#                     ones: [CheckFiles] 1..20064,
#                     FilenameLength 40, Band 1024, CheckTblIni not set
#   files.txt         the same files, one path a line, in list order (relative to the
#                     data directory)
#   small.txt         every small file, one path a line
#   sha256.txt        a sha256sum check list of every file, made once here
#
# A record carries at most 32,767 block sums, so with Band 1024 a file may have at most
# 32 MiB - 1 KiB; a larger one is refused with "Error: Get Exe Info.". 16 MiB is well
# inside that.
#
# Usage: bench/make-data.sh [directory] [small-count] [large-count]
# Needs about 1.3 GiB of free space. Sizes and contents are the same on every run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$here/data}
small_count=${2:-32767}
large_count=${3:-64}
large_bytes=$((16 << 20))
listed_small=$((small_count < 20000 ? small_count : 20000))

if [ "$small_count" -gt 99999 ] || [ "$large_count" -gt 99 ]; then
  echo "make-data.sh: at most 99999 small and 99 large files" >&2
  exit 2
fi

mkdir -p "$dir/small" "$dir/large"
cd "$dir"
rm -f small/*.dat large/*.dat talven.ini files.txt small.txt sha256.txt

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

for i in $(seq -f %05g 1 "$small_count"); do echo "small/$i.dat"; done > small.txt
{
  head -n "$listed_small" small.txt
  for i in $(seq -f %02g 1 "$large_count"); do echo "large/$i.dat"; done
} > files.txt

"$here/settings-for.sh" talven.tbl result.txt files.txt > talven.ini

echo "making the sha256sum check list..."
cat small.txt <(grep '^large/' files.txt) | xargs -d '\n' sha256sum > sha256.txt

echo "data set in $dir: $(wc -l < files.txt) files, $(du -sh --apparent-size . | cut -f1)"
