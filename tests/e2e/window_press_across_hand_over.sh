#!/usr/bin/env bash
# A press of both mouse buttons made while the cross-hair has the map (after a cursor key) must
# not end the next map: on the demo route split at N6M, map 1 is handed over to the keys, both
# buttons are pressed and released there, '#' leaves it, and map 2 must then take its picks
# (S7N typed as an ID). With and without a window manager.
set -uo pipefail
wayplan="${WAYPLAN_BUILD_DIR:?}/wayplan"
demo=${WAYPLAN_SOURCE_DIR:?}/examples/demo
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
source "$(dirname "$0")/lib/xvfb.sh"
require_tools Xvfb xdotool openbox xprop timeout
require_window

work=$(mktemp -d)
wm=""
stop_all() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  wm=""
  stop_xvfb
}
trap 'stop_all; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

route_rows() {
  awk '/^-+\r?$/ { rules++; next } rules == 2 && NF >= 4 { printf "%s ", $1 }' "$1"
}

keys() { xdo key --clearmodifiers --delay 40 "$@"; }

# run NAME WM: one session on a fresh server, with openbox when WM is "openbox".
run() {
  local name=$1 dir=$work/$1
  start_xvfb 1280x1024x24
  if [ "$2" = openbox ]; then
    openbox >"$work/wm.log" 2>&1 &
    wm=$!
    until_true 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
      { fail "$name" "openbox did not start"; stop_all; return 1; }
  fi
  mkdir -p "$dir"
  cp -R "$demo/." "$dir/"
  (cd "$dir" && timeout --preserve-status -s TERM 120 "$wayplan" </dev/null >out 2>&1
    echo $? >"$dir/rc") &
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^WayPlan$' | head -n1)
  [ -n "$window" ] || { fail "$name" "no window"; stop_all; return 1; }
  xdo windowfocus --sync "$window" 2>/dev/null || xdo windowactivate --sync "$window"
  # Keep the pointer over the window (without a window manager the keyboard follows it), away
  # from the map's marks.
  xdo mousemove --window "$window" 600 20
  keys x k a l Return x m o r Return y n 6 m Return n
  sleep 1
  # Map 1: a cursor key hands it over to the cross-hair; both buttons pressed and released
  # there; '#' leaves the map.
  keys Right
  sleep 0.5
  xdo mousedown 1 mousedown 3 sleep .3 mouseup 1 mouseup 3
  sleep 0.3
  keys numbersign
  sleep 1
  # Map 2 must be up: S7N and XMOR typed as IDs, both buttons leave it (the middle one).
  keys slash s 7 n Return slash x m o r Return
  sleep 0.5
  xdo click 2
  sleep 0.5
  # Three legs without airway IDs, the listing's pauses, no estimate, no printing, keep it.
  keys Return Return Return space space n Return n Return y Return
  until_true 20 test -s "$dir/rc"
  stop_all
  [ "$(cat "$dir/rc" 2>/dev/null)" = 0 ] ||
    { fail "$name" "the keys did not end the session (map 2 skipped?): exit code $(cat "$dir/rc" 2>/dev/null), $(cat "$dir/out")"; return 1; }
  local route
  route=$(route_rows "$dir/wayplan.lst")
  [ "$route" = "XKAL N6M S7N XMOR " ] || fail "$name" "route '$route', map 2 was skipped"
}

for attempt in $(seq "${ATTEMPTS:-3}"); do
  run "no_wm_$attempt" none
  run "openbox_$attempt" openbox
done

[ "$failures" -eq 0 ] || exit 1
echo "window press across a hand-over: map 2 kept"
