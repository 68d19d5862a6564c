#!/usr/bin/env bash
# Signals while wayplan is blocked. On a pseudo-terminal that has stopped reading, with a write
# waiting for room: SIGTERM, SIGINT, SIGHUP and Ctrl-C end the run with 143, 255, 129 and 255,
# the terminal modes put back and the alternate screen left. In tmux, while a spooler that never returns is
# waited for after the print question: SIGTERM, SIGINT and Ctrl-C end the run (143, 255, 255),
# the terminal restored, the files with the whole report; the spooler is left to finish. And a
# file-size limit (ulimit -f) reached while the log is appended to: run-time error 27 instead of
# SIGXFSZ, the log exactly as it was, the terminal restored.
set -uo pipefail

tmux_prefix="wayplan-blocked-$$"
source "$(dirname "$0")/lib/signal_world.sh"
spoolers=()
cleanup() {
  for pid in "${spoolers[@]}"; do kill "$pid" 2>/dev/null; done
  end_session
}
trap cleanup EXIT
limit=

if command -v python3 >/dev/null; then
  case_name="stalled terminal"
  python3 "$(dirname "$0")/lib/stalled_terminal.py" "$wayplan" "$world" "$work" \
    TERM=143 INT=255 HUP=129 C-c=255 || fail "a signal did not end the blocked write as it should"
else
  echo "skipped the stalled terminal: no python3"
fi

# A spooler that takes the job and never returns.
mkdir -p "$work/bin"
cat >"$work/bin/lp" <<'EOF'
#!/bin/sh
echo $$ >spooler.pid
exec sleep 600
EOF
chmod +x "$work/bin/lp"

start() {
  world_dir without-listing
  new_server
  cat >"$dir/wrapper.sh" <<EOF
cd "$dir"
${limit:+ulimit -f $limit}
stty -g >modes-before
printf 'BEFORE-WAYPLAN\n'
PATH="$work/bin:\$PATH" WAYPLAN_MOUSE=off "$wayplan" --terminal
echo \$? >rc
stty -g >modes-after
printf 'AFTER-WAYPLAN\n'
exec sleep 600
EOF
  tm new-session -d -s t -x 80 -y 25 "bash $dir/wrapper.sh"
}

# The world's session through the route listing.
to_listing_end() {
  to_moment listing || return 1
  tm send-keys -t t a
  tm send-keys -t t b
}

# The session up to the print question, answered yes: the spooler is started.
to_spooler() {
  to_listing_end || return 1
  wait_for "Calculate Fuel Estimate (Y/N)?" || return 1
  tm send-keys -t t n Enter
  wait_for "Print Route Information (Y/N)?" || return 1
  tm send-keys -t t y Enter
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$dir/spooler.pid" ] && break
    sleep 0.05
  done
  [ -s "$dir/spooler.pid" ] || { fail "the spooler was not started"; return 1; }
  spoolers+=("$(cat "$dir/spooler.pid")")
}

for signal in TERM INT C-c; do
  case_name="$signal while the spooler runs"
  case $signal in TERM) expected=143 ;; *) expected=255 ;; esac
  start
  to_spooler || continue
  if [ "$signal" = C-c ]; then
    tm send-keys -t t C-c
  else
    pid=$(pgrep -P "$(tm display-message -p -t t '#{pane_pid}')" -x wayplan)
    [ -n "$pid" ] || { fail "no wayplan process"; continue; }
    kill -s "$signal" "$pid"
  fi
  wait_end "$dir" "$expected" || continue
  cmp -s "$dir/modes-before" "$dir/modes-after" || fail "the terminal modes were not restored"
  log=$(cat "$dir/wayplan.log"; printf x)
  log=${log%x}
  [ "${log:0:${#old_log}}" = "$old_log" ] || fail "the log lost what it held"
  file_is "$dir/wayplan.lst" "${log:${#old_log}}" || fail "listing and log differ"
  case $log in *"ILS-Navaids at XBEC"*) ;; *) fail "the log lacks the whole report" ;; esac
  kill -0 "${spoolers[-1]}" 2>/dev/null || fail "the spooler was ended"
done

# 5 blocks of 1024 bytes over an earlier log of 4000 bytes: the record is cut after 1120 bytes.
case_name="ulimit -f"
printf -v old_log '01/01/2000, 10:00\r\n%3979s\r\n' ''
limit=5
start
limit=
if to_listing_end; then
  wait_end "$dir" 27
  cmp -s "$dir/modes-before" "$dir/modes-after" || fail "the terminal modes were not restored"
  file_is "$dir/wayplan.log" "$old_log" || fail "the log changed"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all blocked cases passed"
