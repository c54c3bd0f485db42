#!/usr/bin/env bash
# Times the making run and the check of TALVEN against the single-thread reference
# (bench/reference.c), cat, xxhsum -H3, b3sum, sha256sum and sha256sum -c on the data set of
# bench/make-data.sh, and prints Markdown tables of the figures and of the targets.
# Where the project's speed yardstick is present (ref.c of the shared perf folder, beside the
# repository: ../shared/perf or ../../shared/perf, or the folder TALVEN_YARDSTICK_DIR names),
# it is built once (-O3 -march=native, into a temporary folder, never into the repository)
# and talven's runs are also timed in pairs against it (`ref -S`: reads of 256 KiB up to
# each file's length, vector sums); without it those columns are left out.
#
# Usage: bench/run.sh [talven-binary] [data-directory] [runs]
#   talven-binary   default: build/talven of this repository (this script builds nothing);
#                   talven_reference, talven_pairs and talven_empty are taken from beside it
#   data-directory  default: bench/data
#   runs            timed pairs per comparison, after one warm-up pair; default 11
#                   (sha256sum, b3sum and xxhsum, which only serve as a scale, get a third)
#
# Every figure is a comparison in ALTERNATING PAIRS (bench/pairs.cpp): the command and the
# reference run in turn, A B A B ..., and the ratio is taken pair by pair, so that other
# work on the machine slows both sides of a pair alike. Each comparison warms its files
# (reads them all) right before it runs, since an idle machine may drop its page cache
# within a minute. The figures are wall times: median and range (fastest to slowest).
#
# The sets, all from the one data set:
#   large       64 files of 16 MiB (1 GiB)
#   small       the first 20,000 small files (1 to 16 KiB)
#   small-N     the first N small files, N = 1000, 4000, 16000, 32767: the cost per file
#               should stay the same as the list grows (32,767 is the most a table holds)
#   one         a list of one small file: the start-up of a making run, against an empty C
#               program (a list without entries is refused)
# Each set gets its own settings file, table and result in the data directory
# (bench-*.ini, bench-*.tbl, bench-*-result.txt).
#
# talven runs with TALVEN_THREADS=1 (one worker) and with the default workers. Peak memory
# is the largest resident set (getrusage) of any run. When the page cache may be dropped
# (root), the large and small sets are also timed uncached: the cache is dropped before
# every run of either side; otherwise the script says that it was not permitted.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
talven=$(realpath "${1:-$root/build/talven}")
data=$(realpath "${2:-$here/data}")
runs=${3:-11}
bin=$(dirname "$talven")
reference=$bin/talven_reference
pairs=$bin/talven_pairs
empty=$bin/talven_empty
slow_runs=$(( runs / 3 > 3 ? runs / 3 : 3 ))

yardstick_src=""
for d in "${TALVEN_YARDSTICK_DIR:-}" "$root/../shared/perf" "$root/../../shared/perf"; do
  if [ -n "$d" ] && [ -f "$d/ref.c" ]; then yardstick_src=$(realpath "$d/ref.c"); break; fi
done

for p in "$talven" "$reference" "$pairs" "$empty"; do
  [ -x "$p" ] || { echo "run.sh: no program at $p (build it first)" >&2; exit 2; }
done
for f in files.txt small.txt sha256.txt; do
  [ -f "$data/$f" ] || { echo "run.sh: $data/$f missing; run bench/make-data.sh first" >&2; exit 2; }
done
cd "$data"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

yardstick=""
if [ -n "$yardstick_src" ]; then
  # ref.c also digests (its -D, with OpenSSL's libcrypto), so it links with -lcrypto.
  if gcc -O3 -march=native -pthread -o "$work/yardstick" "$yardstick_src" -lcrypto; then
    yardstick=$work/yardstick
  else
    echo "run.sh: $yardstick_src did not build; the yardstick columns are left out" >&2
  fi
else
  echo "run.sh: no yardstick (ref.c of the shared perf folder); its columns are left out" >&2
fi

have_xxhsum=0; command -v xxhsum > /dev/null && have_xxhsum=1
have_b3sum=0; command -v b3sum > /dev/null && have_b3sum=1
[ "$have_xxhsum" -eq 1 ] || echo "run.sh: xxhsum is not installed; its rows are left out" >&2
[ "$have_b3sum" -eq 1 ] || echo "run.sh: b3sum is not installed; its rows are left out" >&2

# --- The sets: a list of files, a sha256sum check list and a settings file for each.

grep '^large/' files.txt > "$work/large.list" || true
head -n 20000 small.txt > "$work/small.list"
sets=(large small)
scale_sets=()
small_total=$(wc -l < small.txt)
for n in 1000 4000 16000 32767; do
  if [ "$small_total" -ge "$n" ]; then
    head -n "$n" small.txt > "$work/small-$n.list"
    scale_sets+=("small-$n")
  fi
done
head -n 1 small.txt > "$work/one.list"
for s in "${sets[@]}" "${scale_sets[@]}" one; do
  "$here/settings-for.sh" "bench-$s.tbl" "bench-$s-result.txt" "$work/$s.list" > "bench-$s.ini"
  awk 'NR == FNR { want[$0] = 1; next } { name = $0; sub(/^[0-9a-f]+  /, "", name) } want[name]' \
    "$work/$s.list" sha256.txt > "$work/$s.sha256"
done

# --- Each set is made and checked once, and must pass, before anything is timed.

for s in "${sets[@]}" "${scale_sets[@]}" one; do
  out=$("$talven" -MAKE -INI "bench-$s.ini")
  if [ -n "$out" ]; then
    echo "run.sh: the making run of set $s failed:" >&2
    echo "$out" >&2
    exit 1
  fi
  rc=0
  out=$("$talven" -VERIFY -INI "bench-$s.ini") || rc=$?
  if [ "$rc" -ne 255 ]; then
    echo "run.sh: the check of set $s did not pass (exit code $rc):" >&2
    echo "$out" >&2
    exit 1
  fi
  if [ -s "$work/$s.sha256" ]; then sha256sum -c --status "$work/$s.sha256"; fi
done

# --- Timing. Each comparison appends a line to $work/times.txt, fields split by "|":
#   set label cache a-med a-min a-max b-med b-min b-max ratio-med ratio-min ratio-max
#   cpu-ratio a-cpu b-cpu a-peak-KiB b-peak-KiB
# and each of talven's warm comparisons, where the yardstick is present, a line of the same
# fields to $work/yardstick.txt, timed against the yardstick instead of the reference.

warm() { xargs -a "$work/$1.list" -d '\n' cat > /dev/null; }

# compare SET LABEL RUNS THREADS [-d] -- A... : A against the reference over SET, in pairs.
# THREADS is the TALVEN_THREADS of both sides ("" leaves it unset: the default workers); it
# is set on the timer, so that no extra program starts inside the timed runs.
compare() {
  local set=$1 label=$2 n=$3 threads=$4 cache=warm drop=()
  shift 4
  if [ "$1" = -d ]; then cache=cold; drop=(-d); shift; fi
  shift  # --
  echo "timing $set: $label ($cache)..." >&2
  [ "$cache" = warm ] && warm "$set"
  local line
  if [ -n "$threads" ]; then
    line=$(TALVEN_THREADS=$threads "$pairs" "${drop[@]}" "$n" 1 "$@" -- "$reference" "$work/$set.list")
  else
    line=$(env -u TALVEN_THREADS "$pairs" "${drop[@]}" "$n" 1 "$@" -- "$reference" "$work/$set.list")
  fi
  echo "$set|$label|$cache|${line// /|}" >> "$work/times.txt"
  if [ -n "$yardstick" ] && [ "$cache" = warm ] && [[ $label == talven* ]]; then
    echo "timing $set: $label against the yardstick..." >&2
    if [ -n "$threads" ]; then
      line=$(TALVEN_THREADS=$threads "$pairs" "$n" 1 "$@" -- "$yardstick" -S "$work/$set.list")
    else
      line=$(env -u TALVEN_THREADS "$pairs" "$n" 1 "$@" -- "$yardstick" -S "$work/$set.list")
    fi
    echo "$set|$label|$cache|${line// /|}" >> "$work/yardstick.txt"
  fi
}

# The commands compared over a set, as label and command line.
run_set() {
  local s=$1 cache=("${@:2}")
  local -a files
  mapfile -t files < "$work/$s.list"
  if [ "${#cache[@]}" -eq 0 ]; then
    compare "$s" "cat" "$runs" "" -- cat "${files[@]}"
  fi
  local r=$runs
  [ "${#cache[@]}" -eq 0 ] || r=3
  compare "$s" "talven -MAKE, 1 worker" "$r" 1 "${cache[@]}" -- "$talven" -MAKE -INI "bench-$s.ini"
  compare "$s" "talven -VERIFY, 1 worker" "$r" 1 "${cache[@]}" -- "$talven" -VERIFY -INI "bench-$s.ini"
  compare "$s" "talven -MAKE, default workers" "$r" "" "${cache[@]}" -- "$talven" -MAKE -INI "bench-$s.ini"
  compare "$s" "talven -VERIFY, default workers" "$r" "" "${cache[@]}" -- "$talven" -VERIFY -INI "bench-$s.ini"
  if [ "${#cache[@]}" -ne 0 ]; then
    compare "$s" "cat" "$r" "" "${cache[@]}" -- cat "${files[@]}"
    return
  fi
  if [ "$have_xxhsum" -eq 1 ]; then
    compare "$s" "xxhsum -H3" "$slow_runs" "" -- xxhsum -H3 "${files[@]}"
  fi
  if [ "$have_b3sum" -eq 1 ]; then
    compare "$s" "b3sum" "$slow_runs" "" -- b3sum "${files[@]}"
  fi
  # Both ways of sha256sum: making the list (the counterpart of a making run that digests)
  # and checking it.
  compare "$s" "sha256sum" "$slow_runs" "" -- sha256sum "${files[@]}"
  compare "$s" "sha256sum -c" "$slow_runs" "" -- sha256sum -c --status "$work/$s.sha256"
}

: > "$work/times.txt"
: > "$work/yardstick.txt"
for s in "${sets[@]}"; do run_set "$s"; done
for s in "${scale_sets[@]}"; do
  compare "$s" "talven -MAKE, 1 worker" "$runs" 1 -- "$talven" -MAKE -INI "bench-$s.ini"
  compare "$s" "talven -VERIFY, 1 worker" "$runs" 1 -- "$talven" -VERIFY -INI "bench-$s.ini"
done

# Start-up: a making run of one small file against an empty C program, many pairs (both are short).
echo "timing start-up..." >&2
startup=$("$pairs" $((runs * 5)) 3 "$talven" -MAKE -INI bench-one.ini -- "$empty")

# Uncached, where the page cache may be dropped: 3 pairs, the cache dropped before every run.
cold=0
if [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ] && "$pairs" -d -q 1 0 true > /dev/null 2>&1; then
  cold=1
  for s in "${sets[@]}"; do run_set "$s" -d; done
fi

# --- The tables.

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
echo
cores="$(nproc) cores"
[ "$(nproc)" = "$(nproc --all)" ] || cores="$cores (of $(nproc --all), as the runs were let use)"
echo "Machine: $cores, $cpu, $mem RAM; $(uname -sr); data on $(df -T . | awk 'NR == 2 { print $2 }'); $(date -u '+%Y-%m-%d %H:%M UTC')."
echo "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Alternating pairs with the reference ($runs pairs, $slow_runs for the hash programs, after one"
echo "warm-up pair); wall time median [fastest–slowest]; × ref is the median of the pairs' ratios"
echo "[lowest–highest]; CPU × ref the median ratio of user + system time; peak the largest RSS."
if [ -n "$yardstick" ]; then
  echo "× yardstick: the same command timed in a second series of pairs against the yardstick"
  echo "(\`ref -S\` of the shared perf folder), median [lowest–highest] of the pairs' ratios."
  echo
  echo "| Set | Files | MiB | Command | Cache | Median s [range] | ref s | × ref [range] | CPU × ref | µs/file | Peak MiB | yardstick s | × yardstick [range] |"
  echo "|---|---:|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
else
  echo
  echo "| Set | Files | MiB | Command | Cache | Median s [range] | ref s | × ref [range] | CPU × ref | µs/file | Peak MiB |"
  echo "|---|---:|---:|---|---|---:|---:|---:|---:|---:|---:|"
fi
for s in "${sets[@]}" "${scale_sets[@]}"; do
  files=$(wc -l < "$work/$s.list")
  bytes=$(xargs -a "$work/$s.list" -d '\n' stat -c %s | awk '{ n += $1 } END { print n + 0 }')
  awk -F'|' -v set="$s" -v files="$files" -v bytes="$bytes" -v columns="${yardstick:+yes}" '
    FILENAME == ARGV[1] { y[$1 "|" $2 "|" $3] = sprintf(" %.3f | %.2f [%.2f–%.2f] |", $7, $10, $11, $12); next }
    $1 == set {
      extra = ""
      if (columns == "yes") extra = (($1 "|" $2 "|" $3) in y) ? y[$1 "|" $2 "|" $3] : " | |"
      printf "| %s | %d | %.0f | `%s` | %s | %.3f [%.3f–%.3f] | %.3f | %.2f [%.2f–%.2f] | %.2f | %.1f | %.0f |%s\n",
        set, files, bytes / 1048576, $2, $3, $4, $5, $6, $7, $10, $11, $12, $13,
        $4 * 1e6 / files, $16 / 1024, extra
    }' "$work/yardstick.txt" "$work/times.txt"
done
echo
read -r a_med a_min a_max b_med b_min b_max r_med r_min r_max _ _ _ a_peak _ <<< "$startup"
awk -v am="$a_med" -v al="$a_min" -v ah="$a_max" -v bm="$b_med" -v bl="$b_min" -v bh="$b_max" \
  -v rm="$r_med" -v rl="$r_min" -v rh="$r_max" -v peak="$a_peak" -v n=$((runs * 5)) 'BEGIN {
  printf "Start-up, one small file (%d pairs): `talven -MAKE` %.2f ms [%.2f–%.2f], empty C program %.2f ms [%.2f–%.2f]; × empty C program %.2f [%.2f–%.2f]; peak %.1f MiB.\n",
    n, am * 1000, al * 1000, ah * 1000, bm * 1000, bl * 1000, bh * 1000, rm, rl, rh, peak / 1024
}'
if [ "$cold" -eq 0 ]; then
  echo "Uncached figures: not taken (dropping the page cache was not permitted)."
fi

# --- The targets, from the warm figures.
echo
echo "| Target | Figure | Met |"
echo "|---|---:|---|"
awk -F'|' -v startup="$r_med" '
  function row(what, got, limit) {
    printf "| %s ≤ %.2f | %.2f | %s |\n", what, limit, got,
      got <= limit ? "yes" : sprintf("no (%+.0f %%)", (got / limit - 1) * 100)
  }
  FILENAME ~ /yardstick/ {
    if ($1 == "large" || $1 == "small") row($1 ": " $2 " × yardstick", $10, $2 ~ /1 worker/ ? 1.1 : 0.7)
    next
  }
  $3 == "warm" && ($1 == "large" || $1 == "small") && $2 ~ /^talven/ {
    row($1 ": " $2 " × ref", $10, $2 ~ /1 worker/ ? 1.2 : 0.75)
  }
  $1 == "large" && $2 ~ /^talven/ && $16 > peak { peak = $16 }
  END {
    row("start-up × empty C program", startup, 1.5)
    row("large: peak MiB (any talven run)", peak / 1024, 100)
  }' "$work/yardstick.txt" "$work/times.txt"
