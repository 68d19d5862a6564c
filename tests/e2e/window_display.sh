#!/usr/bin/env bash
# The window on a real X server: runs the window tests that need a display inside Xvfb and
# fails when any of them was skipped.
set -euo pipefail
tests="$WAYPLAN_BUILD_DIR/tests/wayplan_tests"
if ! command -v xvfb-run >/dev/null || ! command -v Xvfb >/dev/null; then
  echo "window_display: Xvfb is not installed"
  exit 77
fi
if ! "$tests" --gtest_list_tests --gtest_filter='WindowDisplay.*' | grep -q '^  '; then
  echo "window_display: built without the window"
  exit 77
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
WAYPLAN_WINDOW_DISPLAY_TESTS=1 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
  "$tests" --gtest_filter='WindowDisplay.*' 2>&1 | tee "$log"
if grep -q '\[  SKIPPED \]' "$log"; then
  echo "window_display: tests were skipped under Xvfb"
  exit 1
fi
grep -q '\[  PASSED  \]' "$log"
