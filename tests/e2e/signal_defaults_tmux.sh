#!/usr/bin/env bash
# Signals other than the four that end a run, sent to wayplan in a real terminal (tmux) at the
# selection screen and on a map: each one whose default action ends the process ends it so
# (the shell sees 128 + n), after the terminal was put back as it was; the files are untouched.
# SIGXFSZ is ignored, and SIGTSTP is ignored where the stop cannot take place (wayplan's process
# group is orphaned: in tmux's own session, or in a session of its own through setsid); in both
# cases the run goes on in its terminal, and Ctrl-C still ends it with the break. Started as a
# job of a shell with job control, SIGTSTP stops the run with the terminal put back, and SIGCONT
# brings it back on its alternate screen.
set -uo pipefail

tmux_prefix="wayplan-defaults-$$"
source "$(dirname "$0")/lib/signal_world.sh"

# The world in a fresh directory and wayplan started in it at 80 x 25 by a wrapper that records
# the exit code and the terminal modes before and after. HOW: plain, setsid (a session of its
# own) or job (a job of a shell with job control, in a subshell that waits through stops).
start() {  # HOW
  local run
  case $1 in
    plain) run='WAYPLAN_MOUSE=off "$1" --terminal; echo $? >rc' ;;
    setsid) run='WAYPLAN_MOUSE=off setsid -w "$1" --terminal; echo $? >rc' ;;
    job) run='set -m; (WAYPLAN_MOUSE=off "$1" --terminal; echo $? >rc)' ;;
  esac
  world_dir
  new_server
  {
    echo "cd '$dir'"
    echo "ulimit -c 0"
    echo "stty -g >modes-before"
    echo "printf 'BEFORE-WAYPLAN\n'"
    echo "$run"
    echo "stty -g >modes-after"
    echo "printf 'AFTER-WAYPLAN\n'"
    echo "exec sleep 600"
  } >"$dir/wrapper.sh"
  tm new-session -d -s t -x 80 -y 25 "bash '$dir/wrapper.sh' '$wayplan'"
}

screen_text() {  # what the moment shows
  if [ "$1" = map ]; then echo "Split Map (Y/N)?"; else echo "Departure Airport ID"; fi
}

wayplan_pid() {  # the wayplan running in this case's directory
  local p i
  for ((i = 0; i < 100; i++)); do
    for p in $(pgrep -x wayplan); do
      [ "$(readlink "/proc/$p/cwd")" = "$dir" ] && { echo "$p"; return; }
    done
    sleep 0.05
  done
}

files_untouched() {
  file_is "$dir/wayplan.log" "$old_log" || fail "the log changed"
  file_is "$dir/wayplan.lst" "$old_listing" || fail "the listing changed"
}

check_end() {  # EXPECTED-CODE
  wait_end "$dir" "$1" || return
  cmp -s "$dir/modes-before" "$dir/modes-after" || fail "the terminal modes were not restored"
  files_untouched
}

alternate() { tm display-message -p -t t '#{alternate_on}'; }

for moment in selection map; do
  for signal in USR1 USR2 ALRM XCPU PROF VTALRM TRAP SYS SEGV BUS FPE ILL ABRT IO PWR RTMIN; do
    case_name="$signal at the $moment"
    start plain
    to_moment "$moment" || continue
    pid=$(wayplan_pid)
    [ -n "$pid" ] || { fail "no wayplan process"; continue; }
    kill -s "$signal" "$pid"
    check_end $((128 + $(kill -l "$signal")))
  done
done

# Taken by the process: no signal pending for it any more.
taken() {  # PID
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(grep -Ec '^(SigPnd|ShdPnd):[[:space:]]*0+$' "/proc/$1/status")" = 2 ] && return 0
    sleep 0.05
  done
  return 1
}

# A signal after which the run goes on: still on the alternate screen, showing what it showed.
# A handler that put the terminal back would have left the alternate screen.
goes_on() {  # PID SIGNAL TEXT
  local pid=$1 signal=$2 text=$3 i
  kill -s "$signal" "$pid"
  taken "$pid" || fail "SIG$signal stays pending"
  for ((i = 0; i < 10; i++)); do
    [ "$(alternate)" = 1 ] || { fail "SIG$signal left the alternate screen"; return 1; }
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null || { fail "wayplan ended on SIG$signal"; return 1; }
  wait_for "$text" 5
}

for how in plain setsid; do
  for moment in selection map; do
    case_name="TSTP and XFSZ at the $moment, $how"
    start "$how"
    to_moment "$moment" || continue
    pid=$(wayplan_pid)
    [ -n "$pid" ] || { fail "no wayplan process"; continue; }
    goes_on "$pid" TSTP "$(screen_text "$moment")" || continue
    goes_on "$pid" XFSZ "$(screen_text "$moment")" || continue
    tm send-keys -t t C-c  # still reading its keys in raw mode: Ctrl-C is the break
    check_end 255
  done
done

for moment in selection map; do
  case_name="TSTP and CONT at the $moment, as a job"
  start job
  to_moment "$moment" || continue
  pid=$(wayplan_pid)
  [ -n "$pid" ] || { fail "no wayplan process"; continue; }
  kill -s TSTP "$pid"
  stopped=0
  for ((i = 0; i < 200; i++)); do
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = T ] && { stopped=1; break; }
    sleep 0.05
  done
  [ "$stopped" = 1 ] || { fail "SIGTSTP did not stop the run"; continue; }
  for ((i = 0; i < 100; i++)); do
    [ "$(alternate)" = 0 ] && break
    sleep 0.05
  done
  [ "$(alternate)" = 0 ] || fail "stopped on the alternate screen"
  screen_has BEFORE-WAYPLAN || fail "the earlier output is not visible while stopped"
  kill -s CONT "$pid"
  wait_for "$(screen_text "$moment")" 10 || continue
  [ "$(alternate)" = 1 ] || fail "not back on the alternate screen"
  tm send-keys -t t C-c
  check_end 255
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all signal default cases passed"
