#!/usr/bin/env bash
# Times the making run and the check of TALVEN against cat and sha256sum on the data set
# of bench/make_data.sh, and prints a Markdown table of the figures.
#
# Usage: bench/run.sh [talven-binary] [data-directory] [runs]
#   talven-binary   default: build/talven of this repository (this script builds nothing)
#   data-directory  default: bench/data
#   runs            timed runs per command, after one warm-up run; default 5
#
# The page cache is not dropped (that needs root): every command runs once before it is
# timed, so all figures are for a WARM cache. They show what the programs cost on top of
# reading cached data, not the speed of the disk.
#
# The sets timed, all from the one data set:
#   all         every file of talven.ini (20,000 small files and 1 GiB of large ones)
#   large       the large files only
#   small-N     the first N small files, for N = 5000, 10000, 20000: the time per file
#               should stay the same as the list grows
# Each set other than "all" gets its own settings file, table and result in the data
# directory (bench-*.ini, bench-*.tbl, bench-*-result.txt), so "all" keeps talven.ini.
#
# Uses hyperfine when it is installed (the median of its runs), else a loop of its own
# (also with BENCH_TIMER=loop), which gives wall times only.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
talven=$(realpath "${1:-$root/build/talven}")
data=$(realpath "${2:-$here/data}")
runs=${3:-5}
# The single-thread yardstick, built beside talven (bench/reference.c).
reference=$(dirname "$talven")/talven_reference

[ -x "$talven" ] || { echo "run.sh: no talven program at $talven (build it first)" >&2; exit 2; }
for f in talven.ini files.txt sha256.txt; do
  [ -f "$data/$f" ] || { echo "run.sh: $data/$f missing; run bench/make_data.sh first" >&2; exit 2; }
done
cd "$data"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The sets: a list of files, a sha256sum check list and a settings file for each.

# settings_for NAME LIST: a settings file like talven.ini that lists the files of LIST.
settings_for() {
  "$here/settings_for.sh" "bench-$1.tbl" "bench-$1-result.txt" "$2" > "bench-$1.ini"
}

sets=(all large)
cp files.txt "$work/all.list"
cp sha256.txt "$work/all.sha256"
grep '^large/' files.txt > "$work/large.list" || true
small_total=$(grep -c '^small/' files.txt || true)
for n in 5000 10000 20000; do
  if [ "$small_total" -ge "$n" ]; then
    awk -v n="$n" '/^small\// && ++k <= n' files.txt > "$work/small-$n.list"
    sets+=("small-$n")
  fi
done
for s in "${sets[@]}"; do
  if [ "$s" != all ]; then
    settings_for "$s" "$work/$s.list"
    # The check list of these files, taken from the one made by make_data.sh.
    awk 'NR == FNR { want[$0] = 1; next } { name = $0; sub(/^[0-9a-f]+  /, "", name) } want[name]' \
      "$work/$s.list" sha256.txt > "$work/$s.sha256"
  fi
done
ini_of() { if [ "$1" = all ]; then echo "$data/talven.ini"; else echo "$data/bench-$1.ini"; fi; }

# --- Each set is made and checked once, and must pass, before anything is timed.

for s in "${sets[@]}"; do
  ini=$(ini_of "$s")
  out=$("$talven" -MAKE -INI "$ini")
  if [ -n "$out" ]; then
    echo "run.sh: the making run of set $s failed:" >&2
    echo "$out" >&2
    exit 1
  fi
  rc=0
  out=$("$talven" -VERIFY -INI "$ini") || rc=$?
  if [ "$rc" -ne 255 ]; then
    echo "run.sh: the check of set $s did not pass (exit code $rc):" >&2
    echo "$out" >&2
    exit 1
  fi
  sha256sum -c --status "$work/$s.sha256"
done

# --- Timing. Each measure appends "label,median,fastest,cpu" to $work/times.csv: wall
# times in seconds, and the mean user + system CPU seconds (hyperfine only; empty else).
# CPU time is the steadier figure when other work shares the machine.

have_hyperfine=0
if [ "${BENCH_TIMER:-}" != loop ] && command -v hyperfine > /dev/null; then have_hyperfine=1; fi

# measure LABEL COMMAND...: the command's median and fastest wall time over $runs runs.
measure() {
  local label=$1
  shift
  if [ "$have_hyperfine" -eq 1 ]; then
    # -N: no shell in between; -i: the check ends with 255 when it passed.
    hyperfine -N -i --style basic --warmup 1 --runs "$runs" --export-csv "$work/one.csv" \
      "$*" > /dev/null 2> "$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
    # command,mean,stddev,median,user,system,min,max
    awk -F, -v label="$label" 'NR == 2 { printf "%s,%s,%s,%.6f\n", label, $4, $7, $5 + $6 }' \
      "$work/one.csv" >> "$work/times.csv"
  else
    local times=() i t0 t1
    "$@" > /dev/null 2>&1 || true
    for ((i = 0; i < runs; i++)); do
      t0=$(date +%s%N)
      "$@" > /dev/null 2>&1 || true
      t1=$(date +%s%N)
      times+=($((t1 - t0)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
      { t[NR] = $1 }
      END {
        m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%s,%.6f,%.6f,\n", label, m / 1e9, t[1] / 1e9
      }' >> "$work/times.csv"
  fi
}

: > "$work/times.csv"
for s in "${sets[@]}"; do
  ini=$(ini_of "$s")
  echo "timing set $s..." >&2
  measure "$s|cat" xargs -a "$work/$s.list" cat
  if [ -x "$reference" ]; then measure "$s|reference" "$reference" "$work/$s.list"; fi
  measure "$s|talven -MAKE" "$talven" -MAKE -INI "$ini"
  measure "$s|talven -VERIFY" "$talven" -VERIFY -INI "$ini"
  measure "$s|sha256sum -c" sha256sum -c --status "$work/$s.sha256"
done

# --- The table.

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
echo
echo "Machine: $(nproc) cores, $cpu, $mem RAM; $(uname -sr); data on $(df -T . | awk 'NR == 2 { print $2 }')."
echo "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Warm page cache; median and fastest wall time of $runs runs after one warm-up run$([ "$have_hyperfine" -eq 1 ] && echo " (hyperfine), CPU = mean user + system")."
echo "MiB/s, µs/file, × cat and × ref are from the median; they compare with cat and with the"
echo "single-thread reference program (bench/reference.c) over the same set."
echo
echo "| Set | Files | MiB | Command | Median s | Fastest s | CPU s | MiB/s | µs/file | × cat | × ref |"
echo "|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|"
for s in "${sets[@]}"; do
  files=$(wc -l < "$work/$s.list")
  bytes=$(xargs -a "$work/$s.list" stat -c %s | awk '{ n += $1 } END { print n }')
  awk -F, -v set="$s" -v files="$files" -v bytes="$bytes" '
    { split($1, key, "|") }
    key[1] == set && key[2] == "cat" { base = $2 }
    key[1] == set && key[2] == "reference" { ref = $2 }
    key[1] == set { label[++n] = key[2]; med[n] = $2; low[n] = $3; cpu[n] = $4 }
    END {
      mib = bytes / 1048576
      for (i = 1; i <= n; i++) {
        c = (cpu[i] == "") ? "—" : sprintf("%.3f", cpu[i])
        r = (ref == "") ? "—" : sprintf("%.2f", med[i] / ref)
        printf "| %s | %d | %.0f | `%s` | %.3f | %.3f | %s | %.0f | %.1f | %.2f | %s |\n",
          set, files, mib, label[i], med[i], low[i], c, mib / med[i], med[i] * 1e6 / files,
          med[i] / base, r
      }
    }' "$work/times.csv"
done
