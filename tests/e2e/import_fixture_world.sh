#!/usr/bin/env bash
# tests/import/world (the world of the replay case imported_world_route) is what wayplan-import
# makes of the fixtures, byte for byte; and the import's faults: a missing or broken file,
# an unknown airport, a folder holding another world, and nothing half-written left behind.
set -uo pipefail

import="${WAYPLAN_BUILD_DIR:?}/wayplan-import"
[ -x "$import" ] || { echo "no $import"; exit 77; }
fixtures="${WAYPLAN_SOURCE_DIR:?}/tests/import/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0 failed=0
check() {  # NAME, then the command whose success is the check
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $name"; failed=$((failed + 1)); fi
}
run() {  # ARGS...: the import's exit code in $code, its output in out and err
  "$import" "$@" >out 2>err
  code=$?
}

run --nav "$fixtures/nav810.dat" --apt "$fixtures/apt1000.dat" --around KSFO world
check "the import succeeds" [ "$code" -eq 0 ]
check "the world is the committed one" diff -r world "$WAYPLAN_SOURCE_DIR/tests/import/world"
check "the summary counts what was written" grep -q "written: 7 airports, 11 VORs, 4 ILS" out
check "the summary counts the NDB" grep -q "1 NDBs" out
check "no progress line into a file" bash -c '! grep -q "reading" err'
# On a terminal the progress of each file's reading is shown, and wiped again.
if command -v script >/dev/null; then
  script -qec "$import --nav $fixtures/nav810.dat --apt $fixtures/apt1000.dat --around KSFO tty" \
    /dev/null >tty.out 2>&1
  check "progress on a terminal" grep -q "reading $fixtures/apt1000.dat 100 %" tty.out
  check "the progress line is wiped" grep -q $'\r\033\\[K' tty.out
fi

# gzip files read as the plain ones, and a second import replaces the files in place, leaving
# the files of the planner's runs alone.
gzip -c "$fixtures/nav1100.dat" >nav.dat.gz
gzip -c "$fixtures/apt1000.dat" >apt.dat.gz
echo "a listing" >world/wayplan.lst
run --nav nav.dat.gz --apt apt.dat.gz --around ksfo world
check "gzip data and a second import" [ "$code" -eq 0 ]
check "the second import gives the same world" \
  diff -r --exclude=wayplan.lst world "$WAYPLAN_SOURCE_DIR/tests/import/world"
check "the listing stays" grep -q "a listing" world/wayplan.lst
check "no partial file stays" bash -c '! ls -A world | grep -q partial'

fault() {  # NAME, EXIT, TEXT, ARGS...: the import fails with EXIT, says TEXT, writes no folder
  local name=$1 expected=$2 text=$3
  shift 3
  rm -rf new
  run "$@" new
  check "$name: exit $expected" [ "$code" -eq "$expected" ]
  check "$name: says it" grep -qF -- "$text" err
  check "$name: no folder" [ ! -e new ]
  check "$name: nothing beside it" bash -c '! ls -A | grep -q "new\.partial"'
}
printf 'I\n810 Version - x\n3 37.6 -122.3 7 11580 40 17.0 SFO NAME\n' >cut.dat
head -c 500 nav.dat.gz >broken.dat.gz
fault "a missing nav.dat" 1 "cannot open nope.dat" --nav nope.dat --apt "$fixtures/apt1000.dat" --around KSFO
fault "a cut nav.dat" 1 'cut.dat:3: the file ends without its last line "99"' \
  --nav cut.dat --apt "$fixtures/apt1000.dat" --around KSFO
fault "a damaged gzip file" 1 "broken.dat.gz" \
  --nav broken.dat.gz --apt "$fixtures/apt1000.dat" --around KSFO
fault "apt.dat given as nav.dat" 1 "nav.dat version 1000 is not one this import reads" \
  --nav "$fixtures/apt1000.dat" --apt "$fixtures/apt1000.dat" --around KSFO
fault "an unknown airport" 1 "the airport KXYZ is not in the airport data" \
  --nav "$fixtures/nav810.dat" --apt "$fixtures/apt1000.dat" --around KXYZ
fault "a radius too wide" 1 "does not fit the scenery grid" \
  --nav "$fixtures/nav810.dat" --apt "$fixtures/apt1000.dat" --around KSFO --radius 3000
fault "no --around" 2 "usage:" --nav "$fixtures/nav810.dat"
fault "a radius that is no number" 2 "--radius wants a distance" --around KSFO --radius far

mkdir other
printf 'scenery.bgl\n\nairports.txt\n' >other/wayplan.cfg
run --nav "$fixtures/nav810.dat" --apt "$fixtures/apt1000.dat" --around KSFO other
check "another world is not replaced" [ "$code" -eq 1 ]
check "another world: says so" grep -q "holds a world that wayplan-import did not make" err
check "another world: untouched" bash -c '[ "$(ls other)" = wayplan.cfg ]'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
