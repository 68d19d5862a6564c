# Helpers for the scripts that run on an X server of their own (Xvfb). The sourcing script makes
# its folder $work before calling start_xvfb, and calls stop_xvfb when it ends (in its EXIT trap).

export SDL_AUDIODRIVER=dummy
xvfb=""

# require_tools TOOL...: skips the script (exit 77) when one of them is not installed.
require_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
  done
}

# require_window: skips the script when wayplan was built without the window.
require_window() {
  local tests=${WAYPLAN_BUILD_DIR:?}/tests/wayplan_tests
  [ -x "$tests" ] || { echo "$tests is not built"; exit 77; }
  "$tests" --gtest_list_tests --gtest_filter='WindowDisplay.*' | grep -q '^  ' ||
    { echo "built without the window"; exit 77; }
}

# until_true SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; fails after SECONDS.
until_true() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# xdotool, again when the server refused the connection (Xvfb now and then does so right after
# another client left); it sends nothing before it is connected.
xdo() { until_true 5 xdotool "$@"; }

# start_xvfb [SCREEN]: a fresh server, SCREEN as WIDTHxHEIGHTxDEPTH, its display in DISPLAY. It
# picks a free display number itself, so parallel runs never collide.
start_xvfb() {
  rm -f "$work/display"
  # -noreset: else the server resets whenever its last client has left, and a client that
  # connects meanwhile is refused (a third of the connections in a row of short clients).
  Xvfb -displayfd 3 -screen 0 "${1:-1600x1200x24}" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  until_true 10 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

stop_xvfb() {
  [ -n "$xvfb" ] || return 0
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
}
