#!/usr/bin/env bash
# wayplan --terminal in a real terminal program (xterm on Xvfb, started here), driven from the X
# server's own keyboard and mouse (xdotool): the demo airports keyed in, the split declined, and
# the design map left at once with a middle click over it, as '#' leaves it. The run ends with 0,
# its listing is that of the same run left with '#', and the terminal is given back as it was.
# tmux runs inside xterm only so the screen can be read (capture-pane); every key and click goes
# through xterm, which turns the click into the mouse report the program asked it for.
set -uo pipefail
build=${WAYPLAN_BUILD_DIR:?}
demo=${WAYPLAN_SOURCE_DIR:?}/examples/demo
wayplan="$build/wayplan"
lib=$(cd "$(dirname "$0")/lib" && pwd)
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
[ -f "$demo/wayplan.cfg" ] || { echo "no demo world"; exit 77; }
source "$lib/xvfb.sh"
require_tools Xvfb xterm xdotool xwininfo tmux timeout

tmux_prefix="wayplan-xterm-$$"
source "$lib/tmux_session.sh"
source "$lib/demo_session.sh"
term=""
stop_term() {
  [ -n "$term" ] && kill "$term" 2>/dev/null && wait "$term" 2>/dev/null
  term=""
}
trap 'stop_term; stop_xvfb; end_session' EXIT
# Generous: xterm, tmux and the program share a machine that may be busy with other tests.
wait_seconds=30
start_xvfb 1280x1024x24
printf 'set -g status off\n' >"$work/tmux.conf"

# start_xterm_demo NAME: xterm at 80 x 25 running tmux running the wrapper on a copy of the demo world,
# up to the departure question; the window's id in $window.
start_xterm_demo() {
  case_name=$1
  dir=$work/$1
  new_server
  demo_wrapper "$dir" WAYPLAN_GRAPHICS=text
  xterm -geometry 80x25+0+0 -title "wayplan-$1" -e \
    tmux -L "$tmux_prefix-$server_count" -f "$work/tmux.conf" new-session -s t \
    "bash '$dir/wrapper.sh'" >"$dir/xterm.log" 2>&1 &
  term=$!
  window=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name "^wayplan-$1\$" |
    head -n1)
  [ -n "$window" ] || { fail "no xterm window: $(cat "$dir/xterm.log")"; return 1; }
  # Without a window manager the keyboard follows the pointer: keep it over the window.
  xdo mousemove --window "$window" 320 200
  xdo windowfocus --sync "$window"
  wait_for "Departure Airport ID"
}

type_line() { xdo type --delay 20 "$1" && xdo key Return; }

# run_case NAME LEAVE-FUNCTION: the session to its end; the listing ends up as $work/NAME.lst.
run_case() {
  local leave=$2
  start_xterm_demo "$1" || return 1
  type_line xkal
  wait_for "Destination Airport ID" || return 1
  type_line xmor
  wait_for "Split Map (Y/N)?" || return 1
  xdo type n
  wait_for "Leave map by pressing" || return 1
  "$leave"
  # The one leg without an airway ID; the listing's two pauses; no estimate, no printing; the
  # listing kept.
  wait_for "Route ID for XKAL  to XMOR" || return 1
  xdo key Return
  wait_for "Total Distance" || return 1
  wait_for "Press any Key" || return 1
  xdo key space
  wait_for "TD North" || return 1
  xdo key space
  wait_for "Calculate Fuel Estimate" || return 1
  type_line n
  wait_for "Print Route Information" || return 1
  type_line n
  wait_for "Save Route Information" || return 1
  type_line y
  wait_end "$dir" 0 || return 1
  # The mouse reports asked of xterm are switched off again: tmux drops them from xterm once the
  # pane no longer wants them, and the pane's flag says whether it does.
  [ "$(tm display-message -p -t t '#{mouse_any_flag}')" = 0 ] || fail "mouse reports left on"
  kill -0 "$term" 2>/dev/null || fail "xterm has gone"
  [ -s "$dir/wayplan.lst" ] || { fail "no listing written"; return 1; }
  cp "$dir/wayplan.lst" "$work/$1.lst"
  stop_term
}

# The pointer over the middle of the terminal, inside the map's frame, then the middle button.
middle_click() {
  xdo mousemove --window "$window" \
    "$(xwininfo -id "$window" | awk '/Width:/ { print int($2 / 2) }')" \
    "$(xwininfo -id "$window" | awk '/Height:/ { print int($2 / 2) }')"
  xdo click 2
}
hash_key() { xdo key numbersign; }

run_case middle-click middle_click
run_case hash-key hash_key

case_name="middle click = '#'"
if [ -s "$work/middle-click.lst" ] && [ -s "$work/hash-key.lst" ]; then
  # The first line holds the date and time of the run.
  cmp -s <(tail -n +2 "$work/middle-click.lst") <(tail -n +2 "$work/hash-key.lst") ||
    fail "listings differ: $(diff "$work/middle-click.lst" "$work/hash-key.lst" | head -6)"
  grep -q XMOR "$work/middle-click.lst" || fail "the listing has no XMOR"
else
  fail "a listing is missing"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "terminal_xterm: passed"
