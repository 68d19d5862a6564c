#!/usr/bin/env bash
# The demo route designed in a real terminal (tmux): with the defaults (mouse on) the cursor keys
# give the same wayplan.lst as with WAYPLAN_MOUSE=off, at 80 x 25, 120 x 40 and 200 x 60; and at
# 80 x 25 the route typed as IDs ('/V3R<CR>' ...) gives that listing too.
set -uo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
demo=${WAYPLAN_SOURCE_DIR:?}/examples/demo
wayplan="$build/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
[ -f "$demo/wayplan.cfg" ] || { echo "no demo world"; exit 77; }

tmux_prefix="wayplan-route-$$"
source "$(dirname "$0")/lib/tmux_session.sh"
source "$(dirname "$0")/lib/demo_session.sh"
wait_seconds=20

# The demo route's cursor keys from Kallmark International over V3R, N6M, S1A and S7N to Morrow
# Bay, each pick as right or left steps, then down or up steps, then <CR>.
cursor_route=(3 6 5 6 5 6 3 -2 5 -3)
id_route=(V3R N6M S1A S7N XMOR)

# Up to the design map: the demo airports keyed in and the split declined.
start_design() {  # COLUMNS ROWS [NAME=VALUE ...]
  start_demo "$@" || return 1
  tm send-keys -t t n
  wait_for "Leave map by pressing"
}

steps() {  # COUNT POSITIVE-KEY NEGATIVE-KEY
  local count=$1 key=$2 i
  if [ "$count" -lt 0 ]; then
    count=$((-count))
    key=$3
  fi
  for ((i = 0; i < count; i++)); do tm send-keys -t t "$key"; done
}

design_with_cursor_keys() {
  local i
  for ((i = 0; i < ${#cursor_route[@]}; i += 2)); do
    steps "${cursor_route[i]}" Right Left
    steps "${cursor_route[i + 1]}" Down Up
    tm send-keys -t t Enter
  done
  tm send-keys -t t '#'
}

design_with_ids() {
  local id
  for id in "${id_route[@]}"; do
    tm send-keys -t t / "$id" Enter
  done
  tm send-keys -t t '#'
}

# From the end of the design to the end of the program: no airway IDs, no estimate, no
# printing, the listing kept.
finish_run() {
  local i
  wait_for "Route ID for" || return 1
  for ((i = 0; i < 5; i++)); do tm send-keys -t t Enter; done
  # The listing pauses twice: within the table, and after it.
  wait_for "Press any Key" || return 1
  tm send-keys -t t Space Space
  close_run "$dir"
}

# run_case NAME COLUMNS ROWS DESIGN [NAME=VALUE ...]: the listing ends up as $work/NAME.lst
run_case() {
  case_name=$1
  local name=$1 columns=$2 rows=$3 design=$4
  shift 4
  start_design "$columns" "$rows" "$@" || return 1
  "$design"
  finish_run || return 1
  cp "$dir/wayplan.lst" "$work/$name.lst"
}

same_listing() {  # NAME-A NAME-B
  if [ ! -s "$work/$1.lst" ] || [ ! -s "$work/$2.lst" ]; then
    case_name="$1 = $2"
    fail "a listing is missing"
    return
  fi
  # The first line holds the date and time of the run.
  cmp -s <(tail -n +2 "$work/$1.lst") <(tail -n +2 "$work/$2.lst") || {
    case_name="$1 = $2"
    fail "listings differ: $(diff "$work/$1.lst" "$work/$2.lst" | head -6)"
  }
}

for size in 80x25 120x40 200x60; do
  run_case "keys-mouse-on-$size" "${size%x*}" "${size#*x}" design_with_cursor_keys
  run_case "keys-mouse-off-$size" "${size%x*}" "${size#*x}" design_with_cursor_keys \
    WAYPLAN_MOUSE=off
  same_listing "keys-mouse-on-$size" "keys-mouse-off-$size"
done
grep -q "V3R" "$work/keys-mouse-off-80x25.lst" 2>/dev/null ||
  { case_name="demo route"; fail "the listing has no V3R"; }

run_case "ids-80x25" 80 25 design_with_ids
same_listing "ids-80x25" "keys-mouse-off-80x25"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all route key cases passed"
