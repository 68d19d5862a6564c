#!/usr/bin/env bash
# The window never gets smaller than 640 x 480, where a smaller one would crop the map: asked
# for a smaller size on the command line's display and resized smaller by a client, without a
# window manager (which would hold it to its minimum size) and with one.
set -uo pipefail
wayplan="${WAYPLAN_BUILD_DIR:?}/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
source "$(dirname "$0")/lib/xvfb.sh"
require_tools Xvfb xdotool xwininfo openbox xprop timeout
require_window

work=$(mktemp -d)
wm="" app=""
stop_all() {
  [ -n "$app" ] && { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; }
  [ -n "$wm" ] && { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }
  app="" wm=""
  stop_xvfb
}
trap 'stop_all; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

size_of() {  # WINDOW: WIDTH HEIGHT
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}
at_least_minimum() {  # WINDOW
  local w h
  read -r w h < <(size_of "$1")
  [ "${w:-0}" -ge 640 ] && [ "${h:-0}" -ge 480 ]
}

for manager in none openbox; do
  start_xvfb 1280x1024x24
  if [ "$manager" = openbox ]; then
    openbox >"$work/wm.log" 2>&1 &
    wm=$!
    until_true 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
      { fail "$manager" "openbox did not start"; stop_all; continue; }
  fi
  mkdir -p "$work/$manager"
  (cd "$work/$manager" && printf 'x\r\nairports.txt\r\n' >wayplan.cfg &&
    printf 'AAA  Alpha Field - 1000 2000 100\r\nBBB  Bravo Field - 1400 2100 200\r\n' \
      >airports.txt && exec "$wayplan" </dev/null >out 2>&1) &
  app=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^WayPlan$' | head -n1)
  if [ -z "$window" ]; then
    fail "$manager" "no window"
    stop_all
    continue
  fi
  until_true 5 at_least_minimum "$window" || fail "$manager" "first size $(size_of "$window")"
  xdo windowsize "$window" 400 300
  sleep 0.5
  until_true 5 at_least_minimum "$window" ||
    fail "$manager" "resized to 400 x 300, it stays $(size_of "$window")"
  stop_all
done

[ "$failures" -eq 0 ] || exit 1
echo "window minimum size kept"
