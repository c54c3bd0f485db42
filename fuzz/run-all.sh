#!/usr/bin/env bash
# Builds every fuzzer (fuzz/build.sh) and runs each for a bounded time, two at a time, each
# on a copy of its seed corpus in a scratch folder, with its dictionary where it has one.
# Fails (nonzero exit) when a fuzzer does not build, or when a run ends on anything but its
# time limit: a sanitizer's report, a broken invariant, a slow input, a leak, too much memory.
#   fuzz/run-all.sh [build dir]       # default build-fuzzers/
# TALVEN_FUZZ_SECONDS sets each run's time (default 30). The working corpora, the logs and
# any crash files stay in <build dir>/smoke/ (emptied at the start).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-fuzzers}"
seconds="${TALVEN_FUZZ_SECONDS:-30}"
targets=(settings check_table report command_line)

fuzz/build.sh "$dir"

smoke="$dir/smoke"
rm -rf "$smoke"
mkdir -p "$smoke"

# One bounded run; its exit status goes to <target>.status. The outer timeout only stops a
# run that libFuzzer's own limits did not end.
run() {
  local target="$1" status=0
  local corpus="$smoke/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  local options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10
                 -artifact_prefix="$smoke/$target-" -print_final_stats=1)
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  timeout --kill-after=10 $((seconds + 120)) "$dir/fuzz_$target" "${options[@]}" "$corpus" \
    >"$smoke/$target.log" 2>&1 || status=$?
  echo "$status" >"$smoke/$target.status"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
  run "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  status="$(cat "$smoke/$target.status")"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$smoke/$target.log" |
          grep -o '[0-9]*$' || true)"
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$target: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    failed=1
    echo "fuzz_$target: FAILED (exit status $status); the end of $smoke/$target.log:" >&2
    tail -n 40 "$smoke/$target.log" >&2
    ls "$smoke/$target"-* 2>/dev/null >&2 || true
  fi
done
exit "$failed"
