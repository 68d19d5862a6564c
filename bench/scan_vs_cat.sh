#!/usr/bin/env bash
# wayplan-scan against cat on the same generated files, whole processes, in the page cache:
# random bytes, realistic density (a record per KiB) and packed records (one per 33 bytes).
# Each round runs cat and the scan (and BEFORE, when given) one after the other, so that a
# busy moment of the machine falls on all of them; a row gives the medians of the times and
# of the round-by-round ratios to cat, beside the goal, and the peak resident memory.
#   bench/scan_vs_cat.sh [BUILD_DIR] [SIZE_MIB] [RUNS] [FOLDER] [KINDS]
# (defaults: build, 1024 MiB, 11 runs, /tmp, "random dense packed"; the files are deleted
# afterwards). BEFORE=path/to/another/wayplan-scan measures that one in the same rounds, for
# a figure before a change beside the figure after it. WAYPLAN_TAG_SEARCH=plain|sse2|avx2|avx512
# chooses the tag search (the line "tag search" says which ran). Prefix with `taskset -c 2,3`
# to see a two-core machine.
set -euo pipefail
build=${1:-build}
mib=${2:-1024}
runs=${3:-11}
folder=${4:-/tmp}
kinds=${5:-random dense packed}
scan="$build/wayplan-scan"
generator="$build/bench/bench_scan"
before=${BEFORE:-}
for tool in "$scan" "$generator" ${before:+"$before"}; do
  [ -x "$tool" ] || { echo "no $tool (build with -DWAYPLAN_BENCH=ON)" >&2; exit 1; }
done
file="$folder/wayplan-scan-vs-cat-$$"
trap 'rm -f "$file"' EXIT

form=$("$scan" --tag-search)
flags=$(grep -o -w -m1 -E 'avx512bw|avx2' /proc/cpuinfo | sort -u | tr '\n' ' ' || true)
echo "files of $mib MiB, $runs rounds, load: $(cut -d' ' -f1-3 /proc/loadavg)," \
  "cpus: $(nproc), offered: sse2 ${flags:-}"
echo "tag search: $form${WAYPLAN_TAG_SEARCH:+ (chosen by WAYPLAN_TAG_SEARCH)}"

# The wall time of one run of a command, in seconds, output to /dev/null.
one_run() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo "$end - $start" | bc -l
}
median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
peak_kib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

goal_of() {
  case "$1" in
    "random table")
      if [ "$form" = avx512 ]; then echo 1.12; else echo 1.2; fi ;;
    "dense table") echo 2.5 ;;
    "dense csv") echo 2.2 ;;
    "packed table") echo 40 ;;
    "packed csv") echo 25 ;;
  esac
}

header='%-14s %8s %8s %9s %6s'
line='%-14s %8.4f %8.4f %9.2f %6s'
if [ -n "$before" ]; then
  printf "$header %9s %10s\n" row cat_s scan_s scan/cat goal before_s before/cat
else
  printf "$header\n" row cat_s scan_s scan/cat goal
fi
peak=0
peak_before=0
for kind in $kinds; do
  "$generator" --write "$kind" "$mib" "$file"
  cat "$file" >/dev/null
  styles="table csv"
  [ "$kind" = random ] && styles=table
  for style in $styles; do
    option=()
    [ "$style" = csv ] && option=(--csv)
    cats=() scans=() ratios=() befores=() before_ratios=()
    for ((i = 0; i < runs; ++i)); do
      c=$(one_run cat "$file")
      s=$(one_run "$scan" "${option[@]}" "$file")
      cats+=("$c") scans+=("$s") ratios+=("$(echo "$s / $c" | bc -l)")
      if [ -n "$before" ]; then
        b=$(one_run "$before" "${option[@]}" "$file")
        befores+=("$b") before_ratios+=("$(echo "$b / $c" | bc -l)")
      fi
    done
    row=$(printf "$line" "$kind $style" "$(printf '%s\n' "${cats[@]}" | median)" \
      "$(printf '%s\n' "${scans[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)" \
      "$(goal_of "$kind $style")")
    if [ -n "$before" ]; then
      row+=$(printf ' %9.4f %10.2f' "$(printf '%s\n' "${befores[@]}" | median)" \
        "$(printf '%s\n' "${before_ratios[@]}" | median)")
      p=$(peak_kib "$before" "${option[@]}" "$file")
      ((p > peak_before)) && peak_before=$p
    fi
    echo "$row"
    p=$(peak_kib "$scan" "${option[@]}" "$file")
    ((p > peak)) && peak=$p
  done
  rm -f "$file"
done
echo "peak resident memory of the scans: $peak KiB (goal: under 16384)${before:+, before: $peak_before KiB}"
