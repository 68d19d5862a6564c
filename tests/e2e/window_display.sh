#!/usr/bin/env bash
# The window on a real X server (Xvfb, started here): the window tests that need a display, then
# wayplan itself, which picks the window when a display is there (nothing is written to the
# terminal, and SIGTERM ends it with 128 + 15) and the terminal when none is.
set -uo pipefail
wayplan="${WAYPLAN_BUILD_DIR:?}/wayplan"
tests="$WAYPLAN_BUILD_DIR/tests/wayplan_tests"
[ -x "$wayplan" ] || { echo "window_display: not built"; exit 77; }
source "$(dirname "$0")/lib/xvfb.sh"
require_tools Xvfb script timeout
require_window

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb
failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

WAYPLAN_WINDOW_DISPLAY_TESTS=1 "$tests" --gtest_filter='WindowDisplay.*' \
  >"$work/gtest.log" 2>&1
code=$?
cat "$work/gtest.log"
[ "$code" = 0 ] || fail tests "exit code $code"
if grep -q '\[  SKIPPED \]' "$work/gtest.log"; then fail tests "skipped with a display"; fi

cd "$work" || exit 1
printf 'x\r\nairports.txt\r\n' >wayplan.cfg
printf 'AAA  Alpha Field - 1000 2000 100\r\nBBB  Bravo Field - 1400 2100 200\r\n' >airports.txt
# run-in-pty OUTPUT: wayplan in a pseudo-terminal (in its foreground, or reading it would stop
# the program) of a known type, ended by SIGTERM after 3 s; what it wrote goes to OUTPUT, its exit code to status.
cat >run-in-pty <<RUN
#!/usr/bin/env bash
script -qec "TERM=xterm timeout --foreground --preserve-status -s TERM 3 '$wayplan'; echo \\\$? >status" \
  "\$1" </dev/null >/dev/null 2>&1
RUN
chmod +x run-in-pty

./run-in-pty window.out
[ "$(cat status 2>/dev/null)" = 143 ] || fail app "exit code '$(cat status 2>/dev/null)', expected 143"
if grep -q $'\e\\[' window.out; then fail app "the terminal was written to: no window was used"; fi
# Started without a terminal, as from a desktop launcher: the window needs none.
timeout --preserve-status -s TERM 3 "$wayplan" </dev/null >launcher.out 2>&1
code=$?
[ "$code" = 143 ] || fail launcher "exit code $code without a terminal, expected 143: $(cat launcher.out)"
rm -f status
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./run-in-pty terminal.out
grep -q 'W A Y P L A N' terminal.out || fail app "without a display the terminal was not used"

[ "$failures" -eq 0 ] || exit 1
echo "window_display: passed"
