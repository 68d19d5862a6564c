#!/usr/bin/env bash
# wayplan in a real terminal (tmux): what shows on screen, keys, a terminal too small, and the
# terminal as it was after every way out (a stop, Enter, Ctrl-C, SIGTERM).
set -uo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
wayplan="$build/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }

work=$(mktemp -d)
socket="wayplan-e2e-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  echo "---- screen ----"
  tm capture-pane -p -t t 2>/dev/null
  echo "----------------"
  failures=$((failures + 1))
}

# Starts wayplan in a fresh session of COLUMNS x ROWS in directory DIR. The wrapper prints a
# line before and after, records the exit code and keeps the pane open.
start() {
  local dir=$1 columns=$2 rows=$3
  tm kill-server 2>/dev/null
  rm -f "$dir/rc"
  cat >"$work/wrapper.sh" <<EOF
cd "$dir"
printf 'BEFORE-WAYPLAN\n'
"$wayplan" --terminal
echo \$? >"$dir/rc"
printf 'AFTER-WAYPLAN\n'
exec sleep 600
EOF
  tm new-session -d -s t -x "$columns" -y "$rows" "bash $work/wrapper.sh"
}

screen_has() { tm capture-pane -p -t t | grep -qF -- "$1"; }

wait_for() {  # TEXT [SECONDS]
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    screen_has "$text" && return 0
    sleep 0.05
  done
  fail "waited ${limit}s for: $text"
  return 1
}

wait_exit() {  # DIR EXPECTED-CODE
  local dir=$1 expected=$2 i
  for ((i = 0; i < 200; i++)); do
    [ -s "$dir/rc" ] && break
    sleep 0.05
  done
  if [ ! -s "$dir/rc" ]; then
    fail "wayplan did not end"
    return
  fi
  local code
  code=$(cat "$dir/rc")
  [ "$code" = "$expected" ] || fail "exit code $code, expected $expected"
  wait_for AFTER-WAYPLAN 5 || return
  local state
  state=$(tm display-message -p -t t '#{alternate_on} #{cursor_flag}')
  [ "$state" = "0 1" ] || fail "terminal not restored (alternate screen, cursor shown: $state)"
  screen_has BEFORE-WAYPLAN || fail "the earlier output is not visible again"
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
  printf 'KSEA Seattle \033[2J\007 no separator\r\n' >"$dir/airports.txt"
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
wait_exit "$dir" 0

case_name="too small, then resized"
dir=$work/small
mkdir -p "$dir"
start "$dir" 60 20
wait_for "at least 80 x 25"
screen_has "W A Y P L A N" && fail "the title shows in a terminal too small"
tm resize-window -t t -x 80 -y 25
wait_for "** Make sure that the file <wayplan.cfg> is in the current directory! **"
wait_exit "$dir" 0

case_name="format error: data shown as characters, typed keys echoed, Enter"
dir=$(format_error_dir format)
start "$dir" 80 25
wait_for "Continue with <CR>..."
screen_has "*** Format Error found in file airports.txt ! ***" || fail "no heading"
screen_has "KSEA Seattle ←[2J• no separator" || fail "the line is not shown as characters"
screen_has "W A Y P L A N" || fail "an escape from the data cleared the screen"
tm send-keys -t t -l "xyz"
tm send-keys -t t BSpace
wait_for "Continue with <CR>...xy"
tm send-keys -t t Enter
wait_exit "$dir" 0

case_name="Ctrl-C at a key wait"
dir=$(format_error_dir break)
start "$dir" 80 25
wait_for "Continue with <CR>..."
tm send-keys -t t C-c
wait_exit "$dir" 255

case_name="SIGTERM at a key wait"
dir=$(format_error_dir term)
start "$dir" 80 25
wait_for "Continue with <CR>..."
pid=$(wayplan_pid)
if [ -n "$pid" ]; then kill -TERM "$pid"; else fail "no wayplan process"; fi
wait_exit "$dir" 143

case_name="SIGHUP at a key wait"
dir=$(format_error_dir hup)
start "$dir" 80 25
wait_for "Continue with <CR>..."
pid=$(wayplan_pid)
if [ -n "$pid" ]; then kill -HUP "$pid"; else fail "no wayplan process"; fi
wait_exit "$dir" 129

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all terminal cases passed"
