#!/usr/bin/env bash
# The demo route designed with the cursor keys in a real window (Xvfb, keys sent by xdotool),
# where a mouse is always present: the keys must still design the route, and the listing is the
# one the same keys give without a mouse (the replay case route_short_of_the_junction_keys, whose
# route is the same). Then the route typed as IDs after '/' gives that listing too.
set -uo pipefail
wayplan="${WAYPLAN_BUILD_DIR:?}/wayplan"
demo=${WAYPLAN_SOURCE_DIR:?}/examples/demo
expected=$WAYPLAN_SOURCE_DIR/tests/replay/route_short_of_the_junction_keys/expected/wayplan.lst
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }
source "$(dirname "$0")/lib/xvfb.sh"
require_tools Xvfb xdotool timeout
require_window

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 1280x1024x24

failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

# The keys of the demo route's picks: right or left steps, then down or up steps, then Enter.
cursor_keys() {
  local r d i
  set -- 3 6 5 6 5 6 3 -2 5 -3
  while [ $# -gt 0 ]; do
    r=$1 d=$2
    shift 2
    for ((i = 0; i < ${r#-}; i++)); do [ "$r" -gt 0 ] && echo Right || echo Left; done
    for ((i = 0; i < ${d#-}; i++)); do [ "$d" -gt 0 ] && echo Down || echo Up; done
    echo Return
  done
}
id_keys() {
  printf '%s\n' slash v 3 r Return slash n 6 m Return slash s 1 a Return slash s 7 n Return \
    slash x m o r Return
}

# run NAME DESIGN-KEYS-FUNCTION: types the whole session ahead into the window (keys wait in its
# queue until the program reads them) and waits for the program to end.
run() {
  local name=$1 design=$2
  local dir=$work/$name
  mkdir -p "$dir"
  cp -R "$demo/." "$dir/"
  (cd "$dir" && timeout --preserve-status -s TERM 120 "$wayplan" </dev/null >out 2>&1
    echo $? >"$dir/rc") &
  local window
  # SDL may make the window again for its renderer: the one shown is the one to use.
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^WayPlan$' | head -n1)
  [ -n "$window" ] || { fail "$name" "no window"; return 1; }
  xdo windowfocus --sync "$window"
  {
    printf '%s\n' x k a l Return x m o r Return n
    "$design"
    # Leave the map; five legs without airway IDs; the listing's two pauses; no estimate, no
    # printing; keep the listing.
    printf '%s\n' numbersign Return Return Return Return Return space space n Return n Return \
      y Return
  } >"$dir/keys"
  # shellcheck disable=SC2046 # one key name a word
  xdo key --clearmodifiers --delay 15 $(cat "$dir/keys")
  until_true 120 test -s "$dir/rc"
  [ "$(cat "$dir/rc" 2>/dev/null)" = 0 ] ||
    { fail "$name" "exit code $(cat "$dir/rc" 2>/dev/null), $(cat "$dir/out")"; return 1; }
  # The first line holds the date and time of the run.
  cmp -s <(tail -n +2 "$dir/wayplan.lst") <(tail -n +2 "$expected") ||
    fail "$name" "listing differs: $(diff "$dir/wayplan.lst" "$expected" | head -8)"
}

run cursor_keys cursor_keys
run typed_ids id_keys

[ "$failures" -eq 0 ] || exit 1
echo "window route key cases passed"
