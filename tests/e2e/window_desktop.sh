#!/usr/bin/env bash
# wayplan itself in a window on an X server (Xvfb, started here), used as a desktop user would:
# keys and mouse buttons from the X server's own input (xdotool), with and without a window
# manager; and the display attacks: a DISPLAY that names no server, a server that goes away.
set -uo pipefail
wayplan="${WAYPLAN_BUILD_DIR:?}/wayplan"
replay="$WAYPLAN_BUILD_DIR/wayplan-replay"
tests="$WAYPLAN_BUILD_DIR/tests/wayplan_tests"
lib=$(cd "$(dirname "$0")/lib" && pwd)
[ -x "$wayplan" ] && [ -x "$replay" ] || { echo "window_desktop: not built"; exit 77; }
source "$lib/xvfb.sh"
require_tools Xvfb xdotool xwininfo openbox script timeout python3
require_window

work=$(mktemp -d)
wm="" app=""
stop_all() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  stop_xvfb
  wait 2>/dev/null
  app="" wm=""
}
trap 'stop_all; rm -rf "$work"' EXIT
failures=0
case_name=""
fail() {
  echo "FAIL [$case_name]: $*"
  [ -s "$work/case/err" ] && { echo "---- stderr ----"; cat "$work/case/err"; }
  failures=$((failures + 1))
}

# A fresh X server, and a window manager on it when WM is "openbox".
start_x() {  # WM
  start_xvfb
  if [ "$1" = openbox ]; then
    openbox >"$work/wm.log" 2>&1 &
    wm=$!
    until_true 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
      { echo "window_desktop: openbox did not start"; exit 1; }
  fi
}

# A fresh two-airport world in $work/case; AAA lies at surface pixel (187, 448), BBB at (290, 33).
new_case() {
  case_name=$1
  rm -rf "$work/case"
  mkdir -p "$work/case"
  cd "$work/case" || exit 1
  printf 'x\r\nairports.txt\r\n' >wayplan.cfg
  printf 'AAA  Alpha Field - 1000 2000 100\r\nBBB  Bravo Field - 1400 2100 200\r\n' >airports.txt
}

# Starts wayplan without a terminal, as a launcher does, and waits for its window in $wid.
start_app() {
  "$wayplan" </dev/null >out 2>err &
  app=$!
  wid=""
  # SDL may make the window again for its renderer: the one shown is the one to use.
  find_window() {
    wid=$(xdotool search --onlyvisible --name '^WayPlan$' 2>/dev/null | head -n1) &&
      [ -n "$wid" ] && xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable'
  }
  until_true 20 find_window || { fail "no window was shown"; return 1; }
  xdo windowfocus --sync "$wid" 2>/dev/null || xdo windowactivate --sync "$wid"
}

geometry() {  # the window's WIDTHxHEIGHT+X+Y on the screen
  local info
  info=$(until_true 5 xwininfo -id "$wid")
  printf '%sx%s+%s+%s' "$(awk '/Width:/ { print $2 }' <<<"$info")" \
    "$(awk '/Height:/ { print $2 }' <<<"$info")" \
    "$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")" \
    "$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")"
}
has_geometry() { [ "$(geometry)" = "$1" ]; }
size_is() { [[ "$(geometry)" == "$1"+* ]]; }

# The screen position of surface pixel X Y of a 640 x 480 picture, as "X Y" relative to the
# window or, with "root", to the screen.
screen_point() {  # X Y [root]
  local size width height left top scale
  size=$(geometry)
  width=${size%%x*}
  height=${size#*x}
  height=${height%%+*}
  left=${size#*+}
  top=${left#*+}
  left=${left%%+*}
  scale=$((width / 640 < height / 480 ? width / 640 : height / 480))
  ((scale < 1)) && scale=1
  local x=$(((width - 640 * scale) / 2 + $1 * scale + scale / 2))
  local y=$(((height - 480 * scale) / 2 + $2 * scale + scale / 2))
  [ "${3:-}" = root ] && x=$((x + left)) y=$((y + top))
  echo "$x $y"
}
point_at() { xdo mousemove --window "$wid" $(screen_point "$1" "$2"); }
pointer_at() {  # X Y: the X pointer stands on that surface pixel
  local want
  want=$(screen_point "$1" "$2" root)
  [ "$(until_true 5 xdotool getmouselocation | awk '{ sub("x:", "", $1); sub("y:", "", $2); print $1, $2 }')" = "$want" ]
}

type_line() { xdo type --delay 20 "$1" && xdo key Return; }

# The window shows a text screen: its 640 x 400 picture leaves black bars above and below,
# where a map's 640 x 480 fills the window.
text_screen() {
  local size width height scale bar
  size=$(geometry)
  width=${size%%x*}
  height=${size#*x}
  height=${height%%+*}
  scale=$((width / 640 < height / 400 ? width / 640 : height / 400))
  bar=$(((height - 400 * scale) / 2))
  ((bar > 0)) && python3 "$lib/window_band.py" "$wid" 0 "$bar"
}

# The selection screen answered (AAA to BBB): the split map is up when the program has put the
# pointer on the start mark, the window's pointer with it.
to_split_map() {
  point_at 320 240
  type_line aaa
  type_line bbb
  until_true 20 pointer_at 187 448 || { fail "the pointer was not put on AAA"; return 1; }
}

app_ended() { ! kill -0 "$app" 2>/dev/null; }
wait_app() {  # EXPECTED-CODE
  until_true 20 app_ended || { fail "wayplan did not end"; return 1; }
  wait "$app"
  local code=$?
  app=""
  [ "$code" = "$1" ] || fail "exit code $code, expected $1"
}

route_rows() {
  awk '/^-+\r?$/ { rules++; next } rules == 2 && NF >= 4 { printf "%s ", $1 }' wayplan.lst
}

for manager in none openbox; do
  start_x "$manager"
  if [ "$manager" = openbox ]; then  # window_display.sh runs them without a window manager
    case_name="window tests under openbox"
    WAYPLAN_WINDOW_DISPLAY_TESTS=1 "$tests" --gtest_filter='WindowDisplay.AltEnter*' \
      >"$work/gtest.log" 2>&1 || { fail "exit code $?"; cat "$work/gtest.log"; }
  fi

  # Alt+Enter typed on the X keyboard: the window covers the screen, and a second one brings it
  # back where and as large as it was.
  new_case "alt+enter, window manager: $manager"
  if start_app; then
    until_true 10 size_is 1280x960 || fail "first size $(geometry), expected 1280x960"
    before=$(geometry)
    for round in 1 2; do
      xdo key alt+Return
      until_true 10 has_geometry 1600x1200+0+0 || fail "round $round: full screen is $(geometry)"
      xdo key alt+Return
      until_true 10 has_geometry "$before" || fail "round $round: back as $(geometry), not $before"
    done
    kill -TERM "$app"
    wait_app 143
  fi

  # The middle button leaves the map as both buttons do: a route picked with a click on BBB and
  # ended with the middle button gives the listing of the same route picked in a replay.
  new_case "middle button, window manager: $manager"
  if start_app && to_split_map; then
    # Moved after the program placed it, so the design map takes the position as the user's.
    point_at 290 33
    xdo type n
    xdo click 1
    xdo click 2
    # The map reads a waiting key before the mouse, so the answers wait for the text screen: a
    # key that came first would hand the map over to the cross-hair, and the run would not end.
    until_true 20 text_screen || fail "the map was not left"
    # No route ID, two screens of the listing, no estimate, no print, the listing kept.
    xdo key Return
    xdo type xx
    type_line n
    type_line n
    type_line y
    wait_app 0
    rows=$(route_rows)
    # The same route in a replay, left with both buttons.
    mkdir replay && cp wayplan.cfg airports.txt replay/ && cd replay || exit 1
    printf '%s\n' 'mouse present' 'line aaa' 'line bbb' 'key n' 'move 290 33' 'press left' \
      'release' 'press both' 'release' 'line' 'key x' 'key x' 'line n' 'line n' 'line y' >script
    "$replay" script >/dev/null 2>&1
    [ -n "$rows" ] && [ "$rows" = "$(route_rows)" ] ||
      fail "listing rows '$rows', the replay's '$(route_rows)'"
  fi
  stop_all
done

# A lost X connection ends the run as a hangup. On the split map, where the pointer's move says
# the run is well under way: a server gone while the window is being made is no display at all.
start_x none
new_case "lost display on the split map"
if start_app && to_split_map; then
  stop_xvfb
  wait_app 129
  grep -qx 'wayplan: the connection to the display was lost' err ||
    fail "stderr does not say the display was lost"
fi
stop_all

# A DISPLAY that names no running server: with a terminal the run goes on there after a note;
# without one it ends at once with exit 2 and says why.
new_case "stale display, no terminal"
DISPLAY=:9999 timeout 20 "$wayplan" </dev/null >out 2>err
code=$?
[ "$code" = 2 ] || fail "exit code $code, expected 2"
grep -q "^wayplan: cannot open a window on the display ':9999'.*no terminal" err ||
  fail "no clear message on stderr"
[ "$(wc -l <err)" = 1 ] || fail "more than one line on stderr"

new_case "stale display, in a terminal"
# A terminal of a known type, whatever the test runs under (no TERM is no terminal to draw in).
script -qec "TERM=xterm DISPLAY=:9999 timeout --foreground -s TERM 3 '$wayplan' 2>err; echo \$? >status" \
  terminal.out </dev/null >/dev/null 2>&1
[ "$(cat status 2>/dev/null)" = 124 ] || [ "$(cat status 2>/dev/null)" = 143 ] ||
  fail "exit code '$(cat status 2>/dev/null)', expected the end by SIGTERM"
grep -q 'W A Y P L A N' terminal.out || fail "the terminal was not used"
grep -q "^wayplan: cannot open a window on the display ':9999'.*running in the terminal" err ||
  fail "no note on stderr"
[ "$(wc -l <err)" = 1 ] || fail "more than one line on stderr"

[ "$failures" -eq 0 ] || exit 1
echo "window_desktop: passed"
