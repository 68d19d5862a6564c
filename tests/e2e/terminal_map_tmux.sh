#!/usr/bin/env bash
# The demo map in a real terminal (tmux) at 80 x 25, 120 x 40 and 200 x 60 with the defaults:
# every line of the split panel and of the pick panel stands whole on the screen, with no letter
# glued before or after it, and so do the map's labels (but the start's, which the panel's first
# line holds too); the label of the mark that <CR> would pick is reversed and follows the steps
# and the typed ID; under a locale that is not UTF-8 the lines come in the terminal's
# line-drawing set.
set -uo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
demo=${WAYPLAN_SOURCE_DIR:?}/examples/demo
wayplan="$build/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
[ -f "$demo/wayplan.cfg" ] || { echo "no demo world"; exit 77; }

tmux_prefix="wayplan-map-$$"
source "$(dirname "$0")/lib/tmux_session.sh"
source "$(dirname "$0")/lib/demo_session.sh"
wait_seconds=20

# Each line given stands once on the screen, with no letter or digit right before or after it.
lines_whole() {  # LINE...
  local problems
  problems=$(tm capture-pane -p -t t | python3 -c '
import sys
screen = sys.stdin.read().split("\n")
for text in sys.argv[1:]:
    places = [(y, x) for y, row in enumerate(screen)
              for x in range(len(row)) if row.startswith(text, x)]
    if len(places) != 1:
        print("%r stands %d times" % (text, len(places)))
        continue
    y, x = places[0]
    row = screen[y]
    before = row[x - 1] if x > 0 else " "
    after = row[x + len(text)] if x + len(text) < len(row) else " "
    if before.isalnum() or after.isalnum():
        print("%r is glued: %r" % (text, row))' "$@")
  [ -z "$problems" ] || fail "$problems"
}

# The texts on screen in bright white on blue or red: the current mark's label, reversed (the
# route strip's heading left out).
highlighted() {
  tm capture-pane -p -e -t t |
    python3 "$e2e_lib/coloured_texts.py" --except '\s*Map \d+/\d+\s*' 97 41 44
}

# Waits until the highlighted texts are EXPECTED (up to 5 seconds).
wait_highlight() {  # EXPECTED
  local shown i
  for ((i = 0; i < 100; i++)); do
    shown=$(highlighted)
    [ "$shown" = "$1" ] && return 0
    sleep 0.05
  done
  fail "highlighted '$shown', expected '$1'"
}

keys() {  # KEY COUNT
  local i
  for ((i = 0; i < $2; i++)); do tm send-keys -t t "$1"; done
}

split_panel=("The route starts at XKAL." "You can split the route" "starting from the Depar-"
  "ture airport into as many" "parts as you desire." "You can then design the"
  "route map by map, until" "you reach the Destination." "Split Map (Y/N)?" "Bytes free"
  "Exit by pressing the" "<#> key.")
pick_panel=("The route starts at XKAL." "Localize the respective" "next waypoint with the"
  "Mouse cursor and press" "the left button." "Use the right Mouse" "button as switch for"
  "viewing the range of" "the respective VOR." "Leave map by pressing" "both Mouse buttons.")
keyboard_panel=("The route starts at XKAL." "Localize the respective" "next waypoint with the"
  "Cursor keys and then" "press <CR>." "Use the Space bar as" "switch for viewing the"
  "range of the respective" "VOR." "Leave map by pressing" "the <#> key.")
labels=(XMOR V3R N6M S1D T1K B3K Z5D T5W B9F H1N S5K A6Z)

for size in 80x25 120x40 200x60; do
  case_name="panels at $size"
  start_demo "${size%x*}" "${size#*x}" || continue
  lines_whole "${split_panel[@]}"
  lines_whole "${labels[@]}"
  tm send-keys -t t n
  wait_for "Mouse cursor and press" || continue
  lines_whole "${pick_panel[@]}"
  lines_whole "${labels[@]}"
  [ -z "$(highlighted)" ] || fail "a highlight before the first step: $(highlighted)"
  # The demo route's first legs with the cursor keys (they switch from the mouse): the label of
  # the mark that <CR> would pick carries the highlight, and only that one.
  keys Right 3
  keys Down 6
  wait_highlight V3R
  tm send-keys -t t Enter
  keys Right 5
  keys Down 6
  wait_highlight N6M
  # The ID entry beside the panel, the typed letters upper-cased.
  tm send-keys -t t / s 1
  wait_for "ID: S1___" 5 && lines_whole "${keyboard_panel[@]}"
  tm send-keys -t t a Enter
  wait_highlight S1A
  # The route strip's keys name "/ ID: pick by ID"; an open entry shows "ID: " and its field.
  tm capture-pane -p -t t | grep -qE 'ID: [A-Z0-9]{0,5}_*( |$)' &&
    fail "the entry stays open after a pick"
  tm send-keys -t t C-c
  wait_end "$dir" 255
done

case_name="line drawing without UTF-8"
if start_demo 80 25 LC_ALL=C; then
  # tmux keeps the line-drawing set's letters as they came: the frame's top left corner, its
  # top line and the panel's text beside them.
  tm capture-pane -p -t t | sed -n 1p | grep -q '^lqq.*k The route starts at XKAL\.$' ||
    fail "no line-drawing frame: $(tm capture-pane -p -t t | sed -n 1p)"
  tm capture-pane -p -t t | grep -q $'\u2500' && fail "UTF-8 lines under the C locale"
  tm send-keys -t t C-c
  wait_end "$dir" 255
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all terminal map cases passed"
