#!/usr/bin/env bash
# Style checks of the project's own code: every file as .clang-format says, and no clang-tidy
# finding (.clang-tidy) in src/, apps/ and tools/. Needs the compile database of a configured build.
# usage: tools/lint.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json"; exit 2; }

mapfile -t formatted < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${formatted[@]}"
echo "lint: ${#formatted[@]} files formatted as .clang-format says"

command -v clang-tidy >/dev/null || { echo "lint: no clang-tidy (tools/setup.sh installs it)"; exit 2; }
mapfile -t sources < <(git ls-files 'src/*.cpp' 'apps/*.cpp' 'tools/*.cpp')
# Only what this build compiles: a back end left out of it has no compile commands.
compiled=()
for s in "${sources[@]}"; do
  grep -q "\"file\": \"$PWD/$s\"" "$build/compile_commands.json" && compiled+=("$s")
done
[ ${#compiled[@]} -gt 0 ] || { echo "lint: $build compiles none of this tree's sources"; exit 2; }
# Findings are errors (.clang-tidy), so a failed run is a finding or clang-tidy failing itself.
status=0
printf '%s\n' "${compiled[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$build/clang-tidy.raw" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^$' \
  "$build/clang-tidy.raw" >"$build/clang-tidy.out" || true
if [ "$status" -ne 0 ]; then
  cat "$build/clang-tidy.out"
  echo "lint: clang-tidy failed (status $status), see above"
  exit 1
fi
echo "lint: ${#compiled[@]} files without a clang-tidy finding"
