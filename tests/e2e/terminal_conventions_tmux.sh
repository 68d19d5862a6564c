#!/usr/bin/env bash
# The conventions of a terminal program in a real terminal (tmux): a TERM without cursor
# addressing gets one line and exit 69; NO_COLOR shows no colour, the looks told apart by
# reverse video and bold; the suspend key (Ctrl-Z) in a job-control shell stops the job with the
# terminal put back, and fg brings the whole screen back and the keys go on.
set -uo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
source=${WAYPLAN_SOURCE_DIR:?}
wayplan="$build/wayplan"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }

tmux_prefix="wayplan-conventions-$$"
source "$(dirname "$0")/lib/tmux_session.sh"

demo_dir() {
  local dir=$work/$1
  mkdir -p "$dir"
  cp -r "$source/examples/demo/." "$dir/"
  echo "$dir"
}

# An interactive shell with job control in a fresh session of 80 x 25, in DIR, with a prompt
# of its own.
start_shell() {  # DIR
  new_server
  tm new-session -d -s t -x 80 -y 25 \
    "cd '$1' && env -i HOME='$1' HISTFILE=/dev/null PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 \
     PS1='SHELL> ' bash --norc --noprofile -i"
  wait_for "SHELL>"
}

# Runs COMMAND in the shell and waits for its "rc=N" line; prints N.
run_in_shell() {  # COMMAND
  tm send-keys -t t "$1; echo rc=\$?" Enter
  local i
  for ((i = 0; i < 200; i++)); do
    tm capture-pane -p -J -t t | grep -q '^rc=' && break
    sleep 0.05
  done
  tm capture-pane -p -J -t t | sed -n 's/^rc=//p' | tail -n 1
}

for term in dumb unset; do
  case_name="TERM=$term"
  dir=$work/$term
  mkdir -p "$dir"
  start_shell "$dir"
  if [ "$term" = unset ]; then command="env -u TERM '$wayplan' --terminal"
  else command="TERM=dumb '$wayplan' --terminal"; fi
  code=$(run_in_shell "$command")
  [ "$code" = 69 ] || fail "exit code '$code', expected 69"
  if [ "$term" = dumb ]; then
    reason="TERM is dumb, a terminal without cursor addressing"
  else
    reason="TERM is not set, so the terminal type is unknown"
  fi
  tm capture-pane -p -J -t t | grep -qxF "wayplan: cannot run in this terminal: $reason" ||
    fail "no line naming the reason"
  [ "$(tm capture-pane -p -J -t t | grep -c .)" = 4 ] ||
    fail "more than the command, the line, the status and the prompt on the screen"
  screen_has "W A Y P L A N" && fail "the program drew in a terminal that cannot show it"
done

# ---- NO_COLOR
# The looks of the characters of TEXT where it first shows on the screen: plain, bold, reverse
# or "bold+reverse" each, from the SGR attributes tmux reports.
look() {  # TEXT
  tm capture-pane -p -e -t t | python3 -c '
import re, sys
want = sys.argv[1]
for line in sys.stdin.read().split("\n"):
    bold = reverse = False
    cells = []
    for part in re.split("(\x1b\\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            for c in [int(c) if c else 0 for c in part[2:-1].split(";")]:
                if c == 0: bold = reverse = False
                elif c == 1: bold = True
                elif c == 7: reverse = True
                elif c == 22: bold = False
                elif c == 27: reverse = False
            continue
        cells += [(ch, "+".join(n for n, on in (("bold", bold), ("reverse", reverse)) if on) or "plain")
                  for ch in part]
    text = "".join(ch for ch, _ in cells)
    at = text.find(want)
    if at >= 0:
        print(" ".join(l for _, l in cells[at:at + len(want)]))
        break' "$1"
}

case_name="NO_COLOR on the selection screen and the map"
dir=$(demo_dir no-colour)
start_shell "$dir"
tm send-keys -t t "NO_COLOR=1 WAYPLAN_MOUSE=off '$wayplan' --terminal; echo rc=\$?" Enter
wait_for "Departure Airport ID"
colours() {  # the SGR colour codes in the captured screen (none when monochrome)
  tm capture-pane -p -e -t t | grep -oE $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' |
    grep -E '^(3[0-8]|4[0-8]|9[0-7]|10[0-7])$' | sort -u | tr '\n' ' '
}
[ -z "$(colours)" ] || fail "colours on the selection screen: $(colours)"
# The title box and the frame are the bars: in reverse video.
tm capture-pane -p -e -t t | head -n 1 | grep -q $'\e\\[7m' || fail "the title box is not reversed"
tm send-keys -t t xkal Enter
wait_for "Destination Airport ID"
tm send-keys -t t xmor Enter
wait_for "Split Map (Y/N)?" 15
tm send-keys -t t n
wait_for "press <CR>."
[ -z "$(colours)" ] || fail "colours on the map: $(colours)"
# The ends in bold, the other marks plain, the cross-hair's lines in bold, a label under the
# cross-hair reversed.
[ "$(look XMOR)" = "bold bold bold bold" ] || fail "the destination is $(look XMOR)"
[ "$(look S8T)" = "plain plain plain" ] || fail "a mark is $(look S8T)"
[ "$(look H7N)" = "plain plain reverse" ] || fail "the label under the cross-hair is $(look H7N)"
[ "$(look ┼)" = "bold" ] || fail "the cross-hair's crossing is $(look ┼)"
tm send-keys -t t C-c
wait_for "rc=255"

# ---- The suspend key
case_name="Ctrl-Z, then fg"
dir=$(demo_dir suspend)
start_shell "$dir"
tm send-keys -t t "WAYPLAN_MOUSE=off '$wayplan' --terminal" Enter
wait_for "Departure Airport ID"
tm send-keys -t t xk
wait_for "Departure Airport ID :   XK"
tm send-keys -t t C-z
wait_for "Stopped"
[ "$(tm display-message -p -t t '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
  fail "the terminal is not put back while the job is stopped"
screen_has "W A Y P L A N" && fail "the program's screen stays while it is stopped"
tm send-keys -t t "stty -a | grep -o ' icanon\| echo '" Enter
wait_for " icanon" || fail "the line discipline is not back for the shell"
tm send-keys -t t clear Enter
tm send-keys -t t fg Enter
wait_for "Departure Airport ID :   XK"
screen_has "W A Y P L A N" || fail "the title is not drawn again"
screen_has "Choose Airports using" || fail "the rest of the screen is not drawn again"
screen_has "SHELL>" && fail "the shell's lines show through the program's screen"
[ "$(tm display-message -p -t t '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
# The keys go on where they were: the departure is taken.
tm send-keys -t t al Enter
wait_for "Destination Airport ID"
tm send-keys -t t C-c
wait_for "SHELL>"
tm send-keys -t t 'echo rc=$?' Enter
wait_for "rc=255"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all terminal convention cases passed"
