#!/usr/bin/env bash
# tools/fuzz.sh TARGET|all SECONDS [JOBS]
# Builds the libFuzzer targets with clang (ASan and UBSan) in build-fuzz/ and runs each chosen
# target for SECONDS, all of them side by side. Seeds come from fuzz/corpus/TARGET/ (committed);
# what the fuzzer finds new goes to build-fuzz/corpus/TARGET/, crashes and hangs to
# build-fuzz/findings/TARGET/. JOBS (default 1) runs that many fuzzing processes per target.
# Figures per target (executions, corpus size, findings) are printed at the end and kept in
# build-fuzz/findings/summary.txt. WAYPLAN_FUZZ_SOURCE builds another source tree (for example
# an export of the last commit) into the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET|all SECONDS [JOBS]" >&2
  exit 2
fi
target=$1
seconds=$2
jobs=${3:-1}
build=${WAYPLAN_FUZZ_BUILD:-build-fuzz}
source=${WAYPLAN_FUZZ_SOURCE:-.}

# The presentations are of no use to a fuzzer; leaving them out keeps the build small.
CXX=${CXX:-clang++} cmake -S "$source" -B "$build" -G Ninja -DWAYPLAN_FUZZ=ON -DWAYPLAN_TESTS=OFF \
  -DWAYPLAN_BENCH=OFF -DWAYPLAN_WITH_SDL=OFF -DWAYPLAN_WITH_CHAFA=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

targets=()
if [ "$target" = all ]; then
  for binary in "$build"/fuzz/fuzz_*; do
    [ -x "$binary" ] && targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
  done
else
  targets=("$target")
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }

run_target() {
  local name=$1
  local binary=$build/fuzz/fuzz_$name
  local corpus=$build/corpus/$name findings=$build/findings/$name
  [ -x "$binary" ] || { echo "no target $name" >&2; return 1; }
  mkdir -p "$corpus" "$findings" "fuzz/corpus/$name"
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
    -artifact_prefix="$findings/")
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
  if [ "$jobs" -gt 1 ]; then
    options+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  "$binary" "${options[@]}" "$corpus" "fuzz/corpus/$name" >"$findings/log.txt" 2>&1 || true
}

for name in "${targets[@]}"; do
  run_target "$name" &
done
wait

summary=$build/findings/summary.txt
: >"$summary"
for name in "${targets[@]}"; do
  log=$build/findings/$name/log.txt
  executions=$( (grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" || true) |
    awk '{s += $NF} END {print s + 0}')
  if [ "$executions" = 0 ]; then  # fork mode reports in its status lines instead
    executions=$( (grep -o '^#[0-9]*' "$log" || true) | tail -n 1 | tr -d '#')
  fi
  corpus=$(find "$build/corpus/$name" -type f | wc -l)
  found=$(find "$build/findings/$name" -type f \( -name 'crash-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  printf '%-16s %6ss  executions %-12s corpus %-6s findings %s\n' "$name" "$seconds" \
    "${executions:-0}" "$corpus" "$found" | tee -a "$summary"
done
