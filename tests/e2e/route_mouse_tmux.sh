#!/usr/bin/env bash
# The design maps with the mouse in a real terminal (tmux), where a click comes as a cell: every
# labelled mark of the demo maps is picked by a click on its label (each shown picked at once, and
# the listing holds them in the order clicked), at 80 x 25 on every map, at 120 x 40 and 200 x 60
# on the whole route's; the demo route split at N6M planned by mouse only gives the listing the
# keys give, the route strip following the picks; a press of both buttons made while the
# cross-hair or the ID entry had the map does not leave the next map; an off-map highlight is named; and at
# 80 x 25, 120 x 40 and 200 x 60 the frame stays whole and the scale bar shows when the
# cross-hair crosses it.
set -uo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
source_dir=${WAYPLAN_SOURCE_DIR:?}
demo=$source_dir/examples/demo
wayplan="$build/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
[ -f "$demo/wayplan.cfg" ] || { echo "no demo world"; exit 77; }

tmux_prefix="wayplan-mouse-$$"
source "$(dirname "$0")/lib/tmux_session.sh"
wait_seconds=20

# The labelled marks of the demo's design maps, the start left out (its pick is made when the map
# starts) and the destination last. On the second map split at N6M the scale bar's box wipes
# B7D's dot and label from the map itself: there is nothing of it to click.
whole_map=(A6Z S5K S8T XRV H7N B6E N4G Z5D T5W B9F B3K V3R H1N T1K S1D D7S N6M R1E H3V S2V T9T
  S7N S1A V3D B8M K7B K1D B7D B2E XMOR)
split_map1=(T1K S1D B3K V3R Z5D N6M)
split_map2=(B8M K1D S2V S1A R1E D7S H3V S7N XMOR)

# Starts wayplan on a copy of the demo world at COLUMNS x ROWS, keys the demo airports in and
# answers the split question (SPLIT: none, or a node ID), up to the first design map.
start_demo() {  # COLUMNS ROWS SPLIT [NAME=VALUE ...]
  local columns=$1 rows=$2 split=$3
  shift 3
  dir=$work/${case_name// /_}
  mkdir -p "$dir"
  cp -R "$demo/." "$dir/"
  new_server
  {
    echo "cd '$dir'"
    echo "printf 'BEFORE-WAYPLAN\n'"
    echo "env LC_ALL=C.UTF-8 $* '$wayplan' --terminal"
    echo "echo \$? >'$dir/rc'"
    echo "printf 'AFTER-WAYPLAN\n'"
    echo "exec sleep 600"
  } >"$work/wrapper.sh"
  tm new-session -d -s t -x "$columns" -y "$rows" "bash $work/wrapper.sh"
  wait_for "Departure Airport ID" || return 1
  tm send-keys -t t xkal Enter
  wait_for "Destination Airport ID" || return 1
  tm send-keys -t t xmor Enter
  wait_for "Split Map (Y/N)?" || return 1
  if [ "$split" != none ]; then
    tm send-keys -t t y "$split" Enter
    wait_for "The route starts at $split" || return 1
    wait_for "Split Map (Y/N)?" || return 1
  fi
  tm send-keys -t t n
  wait_for "Leave map by pressing"
}

# The cell (1-based column and row, as a mouse report counts) of the middle letter of LABEL,
# standing whole in the map's columns; nothing when it is not there once.
label_cell() {  # LABEL
  tm capture-pane -p -t t | python3 -c '
import sys
label = sys.argv[1]
rows = sys.stdin.read().split("\n")
right = rows[0].find("\u2510")
found = []
for y, row in enumerate(rows):
    x = row.find(label)
    while 0 <= x < right:
        before = row[x - 1] if x > 0 else " "
        after = row[x + len(label)] if x + len(label) < len(row) else " "
        if not before.isalnum() and not after.isalnum():
            found.append((x + len(label) // 2 + 1, y + 1))
        x = row.find(label, x + 1)
if len(found) == 1:
    print(*found[0])' "$1"
}

# The labels shown picked: dark on the route lines' bright yellow.
picked_labels() {
  tm capture-pane -p -e -t t | python3 "$e2e_lib/coloured_texts.py" --alnum 30 103
}

wait_picked() {  # LABEL
  local i
  for ((i = 0; i < 100; i++)); do
    [[ " $(picked_labels) " == *" $1 "* ]] && return 0
    sleep 0.05
  done
  fail "$1 is not shown picked (picked: $(picked_labels))"
  return 1
}

press() { tm send-keys -t t -l $'\e[<'"$1;$2;$3M"; }    # BUTTON COLUMN ROW
release() { tm send-keys -t t -l $'\e[<'"$1;$2;$3m"; }  # BUTTON COLUMN ROW
click() { tm send-keys -t t -l $'\e[<'"0;$1;$2M"$'\e[<'"0;$1;$2m"; }  # COLUMN ROW

# Clicks each label given on the map in view and waits until it shows picked.
click_labels() {  # LABEL...
  local label cell
  for label in "$@"; do
    cell=$(label_cell "$label")
    if [ -z "$cell" ]; then
      fail "$label is not on the map once"
      continue
    fi
    # shellcheck disable=SC2086
    click $cell
    wait_picked "$label" || return 1
  done
}

# Leaves the map with the middle button, which counts as both: the press and the release come
# together, so the release reaches the next map, which must not take the pointer off its start.
leave_map() { tm send-keys -t t -l $'\e[<1;40;12M\e[<1;40;12m'; }

# From the end of the design to the end of the program: no airway IDs, no estimate, no
# printing, the listing kept.
finish_run() {
  local i
  wait_for "Route ID for" || return 1
  for ((i = 0; i < 200; i++)); do
    if screen_has "Route ID for"; then
      tm send-keys -t t Enter
    elif screen_has "Press any Key"; then
      tm send-keys -t t Space
    elif screen_has "Calculate Fuel Estimate"; then
      break
    fi
    sleep 0.1
  done
  close_run "$dir"
}

# The navaids of the listing's route table, in order.
listed_route() {  # LISTING
  tr -d '\r' <"$1" | awk '/^ Airway:/ {table = 1; next} table && /^-+$/ {if (++rules == 2) exit; next}
       table && rules == 1 {print (substr($0, 1, 9) ~ /[^ ]/ ? $2 : $1)}' | tr '\n' ' '
}

for size in 80x25 120x40 200x60; do
  case_name="every mark of the whole map at $size"
  start_demo "${size%x*}" "${size#*x}" none || continue
  wait_picked XKAL
  click_labels "${whole_map[@]}"
  leave_map
  finish_run
  route=$(listed_route "$dir/wayplan.lst")
  [ "$route" = "XKAL ${whole_map[*]} " ] || fail "listed route '$route'"
done

case_name="every mark of the maps split at N6M at 80x25"
if start_demo 80 25 N6M; then
  wait_picked XKAL
  click_labels "${split_map1[@]}"
  leave_map
  wait_for "The route starts at N6M" || true
  wait_picked N6M
  click_labels "${split_map2[@]}"
  tm send-keys -t t C-c
  wait_end "$dir" 255
fi

# The demo route split at N6M: by mouse only, and by keys (the IDs typed, without a mouse).
case_name="route by mouse at 80x25"
if start_demo 80 25 N6M; then
  wait_for "Map 1/2" || true
  click_labels V3R
  # The route strip follows the picks.
  wait_for "Route: XKAL V3R" || true
  click_labels N6M
  leave_map
  wait_for "The route starts at N6M" || true
  click_labels S1A S7N XMOR
  leave_map
  finish_run && cp "$dir/wayplan.lst" "$work/mouse.lst"
fi
case_name="route by keys at 80x25"
if start_demo 80 25 N6M WAYPLAN_MOUSE=off; then
  for id in V3R N6M '#' S1A S7N XMOR '#'; do
    if [ "$id" = '#' ]; then tm send-keys -t t '#'; else tm send-keys -t t / "$id" Enter; fi
  done
  finish_run && cp "$dir/wayplan.lst" "$work/keys.lst"
fi
case_name="the same listing by mouse and by keys"
held=$source_dir/tests/replay/mouse_buttons_held_into_next_map/expected/wayplan.lst
if [ -s "$work/mouse.lst" ] && [ -s "$work/keys.lst" ]; then
  # The first line holds the date and time of the run.
  cmp -s <(tail -n +2 "$work/mouse.lst") <(tail -n +2 "$work/keys.lst") ||
    fail "listings differ: $(diff "$work/mouse.lst" "$work/keys.lst" | head -6)"
  cmp -s <(tail -n +2 "$work/mouse.lst") <(tail -n +2 "$held") ||
    fail "not the demo route split at N6M: $(diff "$work/mouse.lst" "$held" | head -6)"
else
  fail "a listing is missing"
fi

# Both buttons pressed and held a while while the keys have the map (a cursor key handed it to
# the cross-hair, or the ID entry is open), released, then '#': the second map is shown and
# stays.
for handover in cross-hair entry; do
  case_name="both buttons held in the $handover, then #"
  start_demo 80 25 N6M || continue
  if [ "$handover" = cross-hair ]; then tm send-keys -t t Right; else tm send-keys -t t /; fi
  sleep 0.3
  press 0 40 12
  press 2 40 12
  sleep 0.3
  release 0 40 12
  release 2 40 12
  [ "$handover" = entry ] && tm send-keys -t t Escape
  tm send-keys -t t '#'
  wait_for "The route starts at N6M" || true
  wait_for "Map 2/2" || true
  sleep 1
  screen_has "Map 2/2" || fail "the second map was left"
  screen_has "Route ID for" && fail "the design ended"
  tm send-keys -t t C-c
  wait_end "$dir" 255
done

# Left from the start's column wraps round to the marks parked east of the map: the highlight
# names the first of them as off the map.
case_name="an off-map highlight at 80x25"
if start_demo 80 25 none WAYPLAN_MOUSE=off; then
  for ((i = 0; i < 3; i++)); do tm send-keys -t t Left; done
  wait_for "H5D, off map" || true
  # In the map's columns, beside what the route strip says of it.
  tm capture-pane -p -t t | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
right = rows[0].find("\u2510")
sys.exit(0 if any(0 <= row.find("H5D, off map") < right for row in rows) else 1)' ||
    fail "no off-map highlight on the map"
  tm send-keys -t t C-c
  wait_end "$dir" 255
fi

# The frame holds only its lines and the cross-hair's; the scale bar and its length stand above
# its bottom line while the vertical line crosses the bar (at K1D, 19 columns of marks right).
frame_whole() {
  local problems
  problems=$(tm capture-pane -p -t t | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
right = rows[0].find("\u2510")
bottom = next(y for y, row in enumerate(rows) if row.startswith("\u2514"))
lines = set("\u2500\u2502\u250c\u2510\u2514\u2518\u253c")
for y in (0, bottom):
    bad = [ch for ch in rows[y][:right + 1] if ch not in lines]
    if bad: print("row %d holds %r" % (y, "".join(bad)))
for y in range(1, bottom):
    for x in (0, right):
        if rows[y][x] not in lines: print("row %d column %d holds %r" % (y, x, rows[y][x]))
bar = [row for row in rows[bottom - 3:bottom] if " nm" in row]
if not bar: print("no scale bar above the bottom line")
elif "\u251c" not in bar[0] and "\u253c" not in bar[0]: print("no bar: %r" % bar[0])')
  [ -z "$problems" ] || fail "$problems"
}

for size in 80x25 120x40 200x60; do
  case_name="frame and scale bar at $size"
  start_demo "${size%x*}" "${size#*x}" none WAYPLAN_MOUSE=off || continue
  frame_whole
  for ((i = 0; i < 19; i++)); do tm send-keys -t t Right; done
  wait_for "Route: XKAL" || true
  sleep 0.5
  frame_whole
  screen_has "K1D" || fail "no K1D"
  tm send-keys -t t C-c
  wait_end "$dir" 255
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all route mouse cases passed"
