#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP sent to wayplan in a real terminal (tmux) at the selection screen,
# during the scan, on a map and at a pause of the route listing, and Ctrl-C typed there: the exit
# code is 255 for SIGINT and Ctrl-C (the break) and 128 + n for the others, the terminal is as it
# was before, and the files are closed with what was written: an earlier log and listing
# untouched before the listing, the report so far in both after it.
set -uo pipefail

tmux_prefix="wayplan-signals-$$"
source "$(dirname "$0")/lib/signal_world.sh"

# The world in a fresh directory, wayplan started in it at 80 x 25 (keyboard only) by a wrapper that prints a
# line before and after, records the exit code and the terminal modes before and after, and keeps
# the pane open.
start() {
  world_dir
  if [ "$moment" = scan ]; then  # nine sparse gigabytes: seconds of scanning to signal into
    truncate -s 1G "$dir/big.bgl"
    { for _ in 1 2 3 4 5 6 7 8 9; do printf 'big.bgl\r\n'; done
      printf 'scenery.bgl\r\n\r\nairports.txt\r\n'; } >"$dir/wayplan.cfg"
  fi
  new_server
  cat >"$work/wrapper.sh" <<EOF
cd "$dir"
stty -g >"$dir/modes-before"
printf 'BEFORE-WAYPLAN\n'
WAYPLAN_MOUSE=off "$wayplan" --terminal
echo \$? >"$dir/rc"
stty -g >"$dir/modes-after"
printf 'AFTER-WAYPLAN\n'
exec sleep 600
EOF
  tm new-session -d -s t -x 80 -y 25 "bash $work/wrapper.sh"
}

check_end() {  # EXPECTED-CODE MOMENT
  local expected=$1 moment=$2
  wait_end "$dir" "$expected" || return
  cmp -s "$dir/modes-before" "$dir/modes-after" || fail "the terminal modes were not restored"
  if [ "$moment" = listing ]; then
    local log
    log=$(cat "$dir/wayplan.log"; printf x)
    log=${log%x}
    [ "${log:0:${#old_log}}" = "$old_log" ] || fail "the log lost what it held"
    case $log in *"Route Information from XALD  to XBEC"*"Total Distance:"*) ;;
      *) fail "the log does not hold the report written before the signal" ;; esac
    file_is "$dir/wayplan.lst" "${log:${#old_log}}" || fail "listing and log differ"
  else
    file_is "$dir/wayplan.log" "$old_log" || fail "the log changed"
    file_is "$dir/wayplan.lst" "$old_listing" || fail "the listing changed"
  fi
}

for moment in selection scan map listing; do
  for signal in INT TERM HUP C-c; do
    case_name="$signal at the $moment"
    case $signal in INT | C-c) expected=255 ;; TERM) expected=143 ;; HUP) expected=129 ;; esac
    start
    to_moment "$moment" big.bgl || continue
    if [ "$signal" = C-c ]; then  # the key, not the signal: the break as the keyboard gives it
      tm send-keys -t t C-c
      check_end "$expected" "$moment"
      continue
    fi
    pid=$(pgrep -P "$(tm display-message -p -t t '#{pane_pid}')" -x wayplan)
    if [ -z "$pid" ]; then
      fail "no wayplan process"
      continue
    fi
    kill -s "$signal" "$pid"
    check_end "$expected" "$moment"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all signal cases passed"
