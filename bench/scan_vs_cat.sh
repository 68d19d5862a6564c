#!/usr/bin/env bash
# wayplan-scan against cat on the same generated files, whole processes, in the page cache:
# random bytes, realistic density (a record per KiB) and packed records. Prints the median of
# several runs of each and the ratios to cat, and the peak resident memory of the scans.
#   bench/scan_vs_cat.sh [BUILD_DIR] [SIZE_MIB] [RUNS] [FOLDER] [KINDS]
# (defaults: build, 1024 MiB, 5 runs, /tmp, "random dense packed"; the files are deleted
# afterwards). Prefix with
# `taskset -c 0,1` to see a two-core machine.
set -euo pipefail
build=${1:-build}
mib=${2:-1024}
runs=${3:-5}
folder=${4:-/tmp}
kinds=${5:-random dense packed}
scan="$build/wayplan-scan"
generator="$build/bench/bench_scan"
for tool in "$scan" "$generator"; do
  [ -x "$tool" ] || { echo "no $tool (build with -DWAYPLAN_BENCH=ON)" >&2; exit 1; }
done
file="$folder/wayplan-scan-vs-cat-$$"
trap 'rm -f "$file"' EXIT

# The median wall time of `runs` runs of a command, in seconds.
median_time() {
  local times=()
  for ((i = 0; i < runs; ++i)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p"
}

peak_kib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

echo "files of $mib MiB, median of $runs runs, load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %9s %9s %9s %9s %9s %10s\n' kind cat_s table_s csv_s table/cat csv/cat peak_KiB
for kind in $kinds; do
  "$generator" --write "$kind" "$mib" "$file"
  cat "$file" >/dev/null
  c=$(median_time cat "$file")
  t=$(median_time "$scan" "$file")
  v=$(median_time "$scan" --csv "$file")
  rss=$(peak_kib "$scan" --csv "$file")
  printf '%-8s %9.3f %9.3f %9.3f %9.2f %9.2f %10s\n' "$kind" "$c" "$t" "$v" \
    "$(echo "$t / $c" | bc -l)" "$(echo "$v / $c" | bc -l)" "$rss"
  rm -f "$file"
done
