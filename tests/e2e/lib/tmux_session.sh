# Helpers for the scripts that run wayplan in tmux. The sourcing script sets tmux_prefix (a name
# of its own for the servers) before sourcing, calls new_server before every case and sets
# case_name; sourcing makes the work folder $work and ends the servers and the folder at the exit
# (a script with more to stop sets its own trap and calls end_session in it); its wrapper prints BEFORE-WAYPLAN and AFTER-WAYPLAN around the
# run and writes the exit code to DIR/rc. wait_seconds is the default wait.

e2e_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A server of its own for every case: a new server on the socket of one that is still shutting
# down may not start ("server exited unexpectedly").
server_count=0
tm() { tmux -L "$tmux_prefix-$server_count" -f /dev/null "$@"; }
new_server() {
  tm kill-server 2>/dev/null
  server_count=$((server_count + 1))
}
kill_servers() {
  local n
  for ((n = 0; n <= server_count; n++)); do tmux -L "$tmux_prefix-$n" kill-server 2>/dev/null; done
}

work=$(mktemp -d)
end_session() {
  kill_servers
  rm -rf "$work"
}
trap end_session EXIT

failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  echo "---- screen ----"
  tm capture-pane -p -t t 2>/dev/null
  echo "----------------"
  failures=$((failures + 1))
}

screen_has() { tm capture-pane -p -t t | grep -qF -- "$1"; }

wait_for() {  # TEXT [SECONDS]
  local text=$1 limit=${2:-${wait_seconds:-10}} i
  for ((i = 0; i < limit * 20; i++)); do
    screen_has "$text" && return 0
    sleep 0.05
  done
  fail "waited ${limit}s for: $text"
  return 1
}

# From the fuel question on: no estimate, no print, keep the listing; wayplan ends normally in
# DIR with a listing written.
close_run() {  # DIR
  wait_for "Calculate Fuel Estimate" || return 1
  tm send-keys -t t n Enter
  wait_for "Print Route Information" || return 1
  tm send-keys -t t n Enter
  wait_for "Save Route Information" || return 1
  tm send-keys -t t y Enter
  wait_end "$1" 0 || return 1
  [ -s "$1/wayplan.lst" ] || fail "no listing written"
}

# wayplan has ended with EXPECTED-CODE and the terminal is as it was: the alternate screen left,
# the cursor shown, the output from before visible again. The end may take seconds on a busy
# machine under the sanitizers (the leak check at the exit).
wait_end() {  # DIR EXPECTED-CODE
  local dir=$1 expected=$2 i
  for ((i = 0; i < 600; i++)); do
    [ -s "$dir/rc" ] && break
    sleep 0.05
  done
  if [ ! -s "$dir/rc" ]; then
    fail "wayplan did not end"
    return 1
  fi
  local code
  code=$(cat "$dir/rc")
  [ "$code" = "$expected" ] || fail "exit code $code, expected $expected"
  wait_for AFTER-WAYPLAN 10 || return 1
  local state
  state=$(tm display-message -p -t t '#{alternate_on} #{cursor_flag}')
  [ "$state" = "0 1" ] || fail "terminal not restored (alternate screen, cursor shown: $state)"
  screen_has BEFORE-WAYPLAN || fail "the earlier output is not visible again"
}
