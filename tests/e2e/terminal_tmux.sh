#!/usr/bin/env bash
# wayplan in a real terminal (tmux): what shows on screen, keys, a terminal too small, and the
# terminal as it was after every way out (a stop, Enter, Ctrl-C, SIGTERM).
set -uo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
wayplan="$build/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }

tmux_prefix="wayplan-e2e-$$"
source "$(dirname "$0")/lib/tmux_session.sh"

# Starts wayplan in a fresh session of COLUMNS x ROWS in directory DIR, with the environment
# given (NAME=VALUE ...). The wrapper prints a line before and after, records the exit code and
# keeps the pane open.
start() {
  local dir=$1 columns=$2 rows=$3
  shift 3
  new_server
  rm -f "$dir/rc"
  {
    echo "cd '$dir'"
    echo "printf 'BEFORE-WAYPLAN\n'"
    echo "env $* '$wayplan' --terminal"
    echo "echo \$? >'$dir/rc'"
    echo "printf 'AFTER-WAYPLAN\n'"
    echo "exec sleep 600"
  } >"$work/wrapper.sh"
  tm new-session -d -s t -x "$columns" -y "$rows" "bash $work/wrapper.sh"
}

wayplan_pid() {
  local shell
  shell=$(tm display-message -p -t t '#{pane_pid}')
  pgrep -P "$shell" | head -n 1
}

# A configuration whose airport list has a line without a separator: the format error screen
# waits for Enter. The line holds escape and bell bytes, which must show as characters.
format_error_dir() {
  local dir=$work/$1
  mkdir -p "$dir"
  printf 'scenery.bgl\r\n\r\nairports.txt\r\n' >"$dir/wayplan.cfg"
  printf 'XALD Aldmoor \033[2J\007 no separator\r\n' >"$dir/airports.txt"
  echo "$dir"
}

case_name="missing configuration at 80x25"
dir=$work/empty
mkdir -p "$dir"
start "$dir" 80 25
wait_for "** Make sure that the file <wayplan.cfg> is in the current directory! **"
screen_has "W A Y P L A N" || fail "no title"
screen_has "╔══════" || fail "no title box corner"
tm capture-pane -p -t t | sed -n 1p | grep -q '^╔═*╗$' || fail "title box top row"
wait_end "$dir" 66
# Said once more on the restored screen, between the lines from before and after the run.
tm capture-pane -p -J -t t | grep -v '^$' >"$work/after.txt"
[ "$(cat "$work/after.txt")" = "BEFORE-WAYPLAN
wayplan: wayplan.cfg: cannot open it in the current directory: No such file or directory
AFTER-WAYPLAN" ] || fail "the restored screen is not the earlier output, the line and the end: $(cat "$work/after.txt")"

case_name="too small, then resized"
dir=$work/small
mkdir -p "$dir"
start "$dir" 60 20
wait_for "at least 80 x 25"
screen_has "W A Y P L A N" && fail "the title shows in a terminal too small"
tm resize-window -t t -x 80 -y 25
wait_for "** Make sure that the file <wayplan.cfg> is in the current directory! **"
wait_end "$dir" 66

case_name="format error: data shown as characters, typed keys echoed, Enter"
dir=$(format_error_dir format)
start "$dir" 80 25
wait_for "Continue with <CR>..."
screen_has "*** Format Error found in file airports.txt ! ***" || fail "no heading"
screen_has "XALD Aldmoor ←[2J• no separator" || fail "the line is not shown as characters"
screen_has "W A Y P L A N" || fail "an escape from the data cleared the screen"
tm send-keys -t t -l "xyz"
tm send-keys -t t BSpace
wait_for "Continue with <CR>...xy"
tm send-keys -t t Enter
wait_end "$dir" 65
tm capture-pane -p -J -t t |
  grep -qF 'wayplan: airports.txt: format error in this line: XALD Aldmoor \x1b[2J\x07 no separator' ||
  fail "no line on standard error, or its control bytes were sent as they are"

case_name="Ctrl-C at a key wait"
dir=$(format_error_dir break)
start "$dir" 80 25
wait_for "Continue with <CR>..."
tm send-keys -t t C-c
wait_end "$dir" 255

case_name="SIGTERM at a key wait"
dir=$(format_error_dir term)
start "$dir" 80 25
wait_for "Continue with <CR>..."
pid=$(wayplan_pid)
if [ -n "$pid" ]; then kill -TERM "$pid"; else fail "no wayplan process"; fi
wait_end "$dir" 143

case_name="SIGHUP at a key wait"
dir=$(format_error_dir hup)
start "$dir" 80 25
wait_for "Continue with <CR>..."
pid=$(wayplan_pid)
if [ -n "$pid" ]; then kill -HUP "$pid"; else fail "no wayplan process"; fi
wait_end "$dir" 129

# ---- The map in text graphics: a two-airport world without scenery files. AAA lies at pixel
# (187, 448) of the map, BBB at (290, 33).
world_dir() {
  local dir=$work/$1
  mkdir -p "$dir"
  printf 'x\nairports.txt\n' >"$dir/wayplan.cfg"
  printf 'AAA  Alpha Field - 1000 2000 100\nBBB  Bravo Field - 1400 2100 200\n' >"$dir/airports.txt"
  echo "$dir"
}

# The screen with its colours: for every cell whether it shows console colour N (as text on
# another colour, or as the cell's background), from the SGR colours tmux reports.
colour_cells() {  # N
  tm capture-pane -p -e -t t | python3 -c '
import re, sys
ansi = [0, 4, 2, 6, 1, 5, 3, 7]  # ANSI colour to console colour
want = int(sys.argv[1])
for line in sys.stdin.read().split("\n"):
    fg = bg = -1
    out = []
    for part in re.split("(\x1b\\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in part[2:-1].split(";")]
            for c in codes:
                if c == 0: fg = bg = -1
                elif c == 39: fg = -1
                elif c == 49: bg = -1
                elif 30 <= c <= 37: fg = ansi[c - 30]
                elif 90 <= c <= 97: fg = 8 + ansi[c - 90]
                elif 40 <= c <= 47: bg = ansi[c - 40]
                elif 100 <= c <= 107: bg = 8 + ansi[c - 100]
            continue
        for ch in part:
            out.append("#" if bg == want or (fg == want and ch != " ") else ".")
    print("".join(out))' "$1"
}

# Columns in which at least a third of the rows show the cross-hair's brown (labels cover the
# rest in places).
vertical_lines() {
  colour_cells 6 | python3 -c '
import sys
rows = [r for r in sys.stdin.read().split("\n")]
width = max(len(r) for r in rows)
print(" ".join(str(c) for c in range(width)
               if sum(1 for r in rows if c < len(r) and r[c] == "#") * 3 >= len(rows)))'
}

# The cross-hair's columns once they show and differ from OLD (waiting up to 5 seconds).
cross_hair_columns() {  # OLD
  local columns i
  for ((i = 0; i < 50; i++)); do
    columns=$(vertical_lines)
    if [ -n "$columns" ] && [ "$columns" != "$1" ]; then break; fi
    sleep 0.1
  done
  echo "$columns"
}

# How many cells of screen row N (from 1) show the frame's blue.
frame_cells() {
  colour_cells 1 | sed -n "${1}p" | tr -cd '#' | wc -c
}

# Starts wayplan in the world DIR at COLUMNS x ROWS with the environment given, and keys in
# the two airports up to the split question.
start_map() {
  start "$@"
  wait_for "Departure Airport ID" || return 1
  tm send-keys -t t aaa Enter
  wait_for "Destination Airport ID" || return 1
  tm send-keys -t t bbb Enter
  wait_for "Split Map (Y/N)?" 15
}

for size in 80x25 120x40 200x60; do
  case_name="keyboard map at $size"
  dir=$(world_dir "keys-$size")
  start_map "$dir" "${size%x*}" "${size#*x}" WAYPLAN_MOUSE=off || continue
  screen_has "AAA" || fail "the start label is not readable"
  screen_has "BBB" || fail "the end label is not readable"
  screen_has "Bytes free" || fail "the panel's text is not readable"
  [ "$(frame_cells 1)" -ge $((${size%x*} / 3)) ] || fail "no frame along the top"
  tm send-keys -t t n
  wait_for "Cursor keys" || continue
  before=$(cross_hair_columns "")
  tm send-keys -t t Right
  after=$(cross_hair_columns "$before")
  [ -n "$before" ] && [ -n "$after" ] && [ "$before" != "$after" ] ||
    fail "the cross-hair did not move: columns '$before', then '$after'"
  tm send-keys -t t Enter
  tm send-keys -t t '#'
  wait_for "Route ID for AAA   to BBB" || continue
  tm send-keys -t t C-c
  wait_end "$dir" 255
done

# The demo world, Kallmark International to Morrow Bay: a map of 31 navaids and their labels.
demo=$WAYPLAN_SOURCE_DIR/examples/demo
if [ -f "$demo/wayplan.cfg" ]; then
  for size in 80x25 160x50; do
    case_name="demo map at $size"
    dir=$work/demo-$size
    mkdir -p "$dir"
    cp -R "$demo/." "$dir/"
    start "$dir" "${size%x*}" "${size#*x}" WAYPLAN_MOUSE=off
    wait_for "Departure Airport ID" || continue
    tm send-keys -t t xkal Enter
    wait_for "Destination Airport ID" || continue
    tm send-keys -t t xmor Enter
    wait_for "Split Map (Y/N)?" 20 || continue
    for label in XKAL XMOR "The route starts at XKAL" "nm"; do
      screen_has "$label" || fail "'$label' is not readable"
    done
    [ "$(frame_cells 1)" -ge $((${size%x*} / 3)) ] || fail "no frame along the top"
    tm send-keys -t t n
    wait_for "Cursor keys" || continue
    # At the start the cross-hair may share its cells with the frame: compare two steps on.
    start_columns=$(cross_hair_columns "")
    tm send-keys -t t Right
    before=$(cross_hair_columns "$start_columns")
    tm send-keys -t t Right
    after=$(cross_hair_columns "$before")
    [ -n "$before" ] && [ -n "$after" ] && [ "$before" != "$after" ] ||
      fail "the cross-hair did not move: columns '$before', then '$after'"
    tm send-keys -t t Enter
    tm send-keys -t t '#'
    wait_for "Route ID for XKAL" || continue
    tm send-keys -t t C-c
    wait_end "$dir" 255
  done
fi

# BBB's mark is in cell (49, 3) at 120 x 40: a click there and the map left in one burst (the
# back end keeps each press until a poll has seen it), with both buttons or with the middle one,
# which counts as both: without that the map would not be left.
for leave in both middle; do
  case_name="mouse click on a mark at 120x40, left with the $leave button(s)"
  dir=$(world_dir "mouse-$leave")
  start_map "$dir" 120 40 || continue
  [ "$(tm display-message -p -t t '#{mouse_any_flag}')" = 1 ] || fail "mouse reporting is off"
  tm send-keys -t t n
  wait_for "Mouse cursor" || fail "the mouse help is not shown"
  if [ "$leave" = both ]; then
    press=$'\e[<0;49;3M\e[<2;49;3M' release=$'\e[<0;49;3m\e[<2;49;3m'
  else
    press=$'\e[<1;49;3M' release=$'\e[<1;49;3m'
  fi
  tm send-keys -t t -l $'\e[<0;49;3M\e[<0;49;3m'"$press"
  wait_for "Route ID for AAA   to BBB"
  tm send-keys -t t -l "$release"
  tm send-keys -t t C-c
  wait_end "$dir" 255
  [ "$(tm display-message -p -t t '#{mouse_any_flag}')" = 0 ] || fail "mouse reporting left on"
done

case_name="SIGTERM while the mouse is polled"
dir=$(world_dir mouse-term)
if start_map "$dir" 100 30; then
  tm send-keys -t t n
  wait_for "Mouse cursor"
  pid=$(wayplan_pid)
  if [ -n "$pid" ]; then kill -TERM "$pid"; else fail "no wayplan process"; fi
  wait_end "$dir" 143
fi

# A pane's title starts as the host name; nothing the program sends or asks may change it (an
# APC string, such as the kitty graphics query, would become the title under tmux).
title_is_unchanged() {  # WHEN
  local title host
  title=$(tm display-message -p -t t '#{pane_title}')
  host=$(tm display-message -p -t t '#{host}')
  [ "$title" = "$host" ] || fail "$1: the pane title is '$title', not '$host'"
}
# Kitty pictures go through tmux's passthrough (off by default, then dropped): the map is then
# known only as the selection screen gone.
wait_for_map_picture() {
  local i
  for ((i = 0; i < 200; i++)); do
    screen_has "Destination Airport ID" || return 0
    sleep 0.05
  done
  fail "the selection screen stayed"
  return 1
}
for graphics in "" WAYPLAN_GRAPHICS=text WAYPLAN_GRAPHICS=kitty; do
  case_name="pane title at start and exit ${graphics:-with the defaults}"
  dir=$(world_dir "title${graphics#*=}")
  if [ "$graphics" = WAYPLAN_GRAPHICS=kitty ]; then
    start "$dir" 80 25 $graphics
    wait_for "Departure Airport ID" || continue
    tm send-keys -t t aaa Enter
    wait_for "Destination Airport ID" || continue
    tm send-keys -t t bbb Enter
    wait_for_map_picture || continue
  else
    start_map "$dir" 80 25 $graphics || continue
  fi
  title_is_unchanged "after the start"
  tm send-keys -t t C-c
  wait_end "$dir" 255
  title_is_unchanged "after the exit"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all terminal cases passed"
