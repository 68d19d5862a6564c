#!/usr/bin/env bash
# Two runs in one folder, and output names that are no regular files. One run at a time owns the
# folder's listing and log: replays started in pairs leave whole records only; a replay started
# while a run in a terminal (tmux) waits at a listing pause waits in turn, and a failed append of
# the terminal run takes back its own bytes only; a terminal run that waits shows why, and
# Ctrl-C and the signals end the wait. FIFOs as the listing or the log are refused before the
# selection, or at the listing when they appear later, never blocking. The spooler gets the
# listing's real name (WAYPLAN.LST), a clean start, and its failure is said on stderr. A dump
# name with a '/' is a script error.
set -uo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
source=${WAYPLAN_SOURCE_DIR:?}
wayplan="$build/wayplan"
replay="$build/wayplan-replay"
world="$source/tests/reliability/world"
[ -x "$wayplan" ] && [ -x "$replay" ] || { echo "no $wayplan or $replay"; exit 77; }

tmux_prefix="wayplan-two-runs-$$"
source "$(dirname "$0")/lib/tmux_session.sh"
source "$(dirname "$0")/lib/world_session.sh"
wait_seconds=20

holder=
end_all() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  end_session
}
trap end_all EXIT

# An earlier log of 4000 bytes: with `ulimit -f 4` (bash counts 1024-byte blocks) a record
# cannot follow it whole.
printf -v old_log '01/01/2000, 10:00\r\n%3979s\r\n' ''
old_listing=$'a listing the user kept\r\n'

content() { cat "$1"; printf x; }  # the file's bytes, trailing line ends kept, then x
file_is() { [ "$(content "$1")" = "${2}x" ]; }

stage() {  # DIR
  mkdir -p "$1"
  cp "$world/wayplan.cfg" "$world/airports.txt" "$world/scenery.bgl" "$1/"
  printf '%s' "$old_log" >"$1/wayplan.log"
  printf '%s' "$old_listing" >"$1/wayplan.lst"
}

# wayplan in tmux at 80 x 25 in DIR, with SHELL-LINE run before it (a limit, say).
start() {  # DIR [SHELL-LINE]
  dir=$1
  new_server
  cat >"$work/wrapper.sh" <<EOF
cd "$dir"
${2:-}
printf 'BEFORE-WAYPLAN\n'
WAYPLAN_MOUSE=off "$wayplan" --terminal 2>"$dir/stderr"
echo \$? >"$dir/rc"
printf 'AFTER-WAYPLAN\n'
exec sleep 600
EOF
  tm new-session -d -s t -x 80 -y 25 "bash $work/wrapper.sh"
}

wayplan_pid() { pgrep -P "$(tm display-message -p -t t '#{pane_pid}')" -x wayplan; }

# The rest of the world's session from the first listing pause to the closing screen.
finish_session() {
  tm send-keys -t t a
  sleep 0.3
  tm send-keys -t t b
  wait_for "Calculate Fuel Estimate" || return 1
  tm send-keys -t t Enter
  local k
  for k in Enter Enter Enter Enter; do
    sleep 0.3
    tm send-keys -t t "$k"
  done
  wait_for "Flight Level too high" || return 1
  wait_for "Flight Level (between" || return 1
  tm send-keys -t t 140 Enter
  wait_for "Change Flight Level" || return 1
  tm send-keys -t t x
  wait_for "Print Route Information" || return 1
  tm send-keys -t t n Enter
  wait_for "Save Route Information" || return 1
  tm send-keys -t t y Enter
}

records() { grep -c "Route Information from XALD  to XBEC" "$1"; }

# ---- replays in pairs ----------------------------------------------------------------------
case_name="25 pairs of replays"
pairs=$work/pairs
for i in $(seq 1 25); do
  stage "$pairs/$i"
  (cd "$pairs/$i" && "$replay" "$world/session" 2>first.err; echo $? >first.rc) &
  (cd "$pairs/$i" && "$replay" "$world/session" 2>second.err; echo $? >second.rc) &
done
wait
for i in $(seq 1 25); do
  d=$pairs/$i
  for run in first second; do
    [ "$(cat "$d/$run.rc")" = 0 ] || fail "pair $i, $run run: exit $(cat "$d/$run.rc"): $(cat "$d/$run.err")"
  done
  # The clock of a replay stands still, so both records are the same: the log must be the
  # earlier log and the listing twice, each record whole.
  listing=$(content "$d/wayplan.lst")
  file_is "$d/wayplan.log" "${old_log}${listing%x}${listing%x}" ||
    fail "pair $i: the log is not two whole records ($(records "$d/wayplan.log") route records)"
done

# ---- a terminal run at a listing pause, a replay meanwhile -----------------------------------
for limit in none 4; do
  case_name="a replay while the terminal run pauses, file limit $limit"
  dir=$work/pause-$limit
  stage "$dir"
  if [ "$limit" = none ]; then start "$dir"; else start "$dir" "ulimit -f $limit"; fi
  to_moment listing || continue
  (cd "$dir" && "$replay" "$world/session" 2>replay.err; echo $? >replay.rc) &
  replay_job=$!
  sleep 2
  kill -0 "$replay_job" 2>/dev/null || fail "the replay did not wait: $(cat "$dir/replay.err")"
  file_is "$dir/wayplan.log" "$old_log" || fail "the log changed while the terminal run held it"
  if [ "$limit" = none ]; then
    finish_session
    wait_end "$dir" 0 || kill "$replay_job" 2>/dev/null
  else
    # The record cannot follow the earlier log whole: run-time error 27, the cut taken back.
    tm send-keys -t t a
    sleep 0.3
    tm send-keys -t t b
    wait_end "$dir" 27 || kill "$replay_job" 2>/dev/null
    grep -q "run-time error 27: cannot write wayplan.log" "$dir/stderr" ||
      fail "stderr: $(cat "$dir/stderr")"
  fi
  wait "$replay_job"
  [ "$(cat "$dir/replay.rc")" = 0 ] || fail "the replay ended with $(cat "$dir/replay.rc")"
  log=$(content "$dir/wayplan.log")
  listing=$(content "$dir/wayplan.lst")
  case $log in "${old_log}"*"${listing%x}x") ;; *) fail "the log does not end with the replay's record" ;; esac
  middle=${log#"$old_log"}
  middle=${middle%"$listing"}
  if [ "$limit" = none ]; then
    [ "$(records "$dir/wayplan.log")" = 2 ] || fail "the log holds $(records "$dir/wayplan.log") route records"
    case $middle in
      [0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]*$'\r\n'"$(printf '%080d' 0 | tr 0 '*')"$'\r\n') ;;
      *) fail "the terminal run's record is not whole before the replay's" ;;
    esac
  else
    [ -z "$middle" ] || fail "the terminal run's cut record stayed (${#middle} bytes)"
  fi
done

# ---- a terminal run that waits shows why; the keyboard and the signals end the wait ----------
hold() {  # FILE: another process holds the folder's outputs until killed
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(600)' "$1" >"$work/held" &
  holder=$!
  for _ in $(seq 1 100); do [ -s "$work/held" ] && return; sleep 0.05; done
  fail "the lock was never held"
}

for how in release C-c INT TERM HUP; do
  case_name="the terminal run waits for the folder, then $how"
  dir=$work/wait-$how
  stage "$dir"
  rm -f "$work/held"
  start "$dir"
  wait_for "Departure Airport ID" || continue
  tm send-keys -t t Enter Right Enter
  wait_for "Split Map (Y/N)?" || continue
  tm send-keys -t t n
  wait_for "press <CR>." || continue
  for k in Down Enter Down Enter Down Enter Down Enter '#'; do tm send-keys -t t "$k"; done
  wait_for "Route ID for XALD" || continue
  hold "$dir/wayplan.log"
  tm send-keys -t t v23 Enter j5 Enter Enter Enter
  wait_for "Another WayPlan run is writing in this folder" || continue
  sleep 0.5
  file_is "$dir/wayplan.lst" "$old_listing" || fail "the listing was created without the lock"
  case $how in
    release)
      kill "$holder"
      holder=
      wait_for "Press any Key..." || continue
      screen_has "Another WayPlan run" && fail "the note stayed"
      tm send-keys -t t C-c
      wait_end "$dir" 255
      continue
      ;;
    C-c) tm send-keys -t t C-c; expected=255 ;;
    *)
      kill -s "$how" "$(wayplan_pid)"
      case $how in INT) expected=255 ;; TERM) expected=143 ;; HUP) expected=129 ;; esac
      ;;
  esac
  wait_end "$dir" "$expected"
  file_is "$dir/wayplan.log" "$old_log" || fail "the log changed"
  file_is "$dir/wayplan.lst" "$old_listing" || fail "the listing changed"
  kill "$holder" 2>/dev/null
  holder=
done

# ---- FIFOs as the outputs --------------------------------------------------------------------
one_key=$work/one-key.script
grep -v '^#' "$world/session" | head -n 1 >"$one_key"  # would run out at the selection: 255
for name in wayplan.log wayplan.lst; do
  case_name="$name a FIFO, a replay"
  dir=$work/fifo-replay-$name
  stage "$dir"
  rm "$dir/$name"
  mkfifo "$dir/$name"
  # A reader waits on it, so that an open for writing would get through and feed it.
  timeout 10 cat "$dir/$name" >"$dir/fed" &
  reader=$!
  err=$(cd "$dir" && timeout 10 "$replay" "$one_key" 2>&1)
  code=$?
  [ "$code" = 22 ] || fail "exit $code: $err"
  kind=open
  [ "$name" = wayplan.lst ] && kind=create
  [ "$err" = "wayplan: run-time error 22: cannot $kind $name: it is a FIFO, not a regular file (Invalid argument)" ] ||
    fail "stderr: $err"
  kill "$reader" 2>/dev/null
  wait "$reader" 2>/dev/null
  [ -s "$dir/fed" ] && fail "the FIFO was fed"
  [ -p "$dir/$name" ] || fail "the FIFO is gone"
done

for name in wayplan.log wayplan.lst; do
  for signal in none TERM; do
    case_name="$name made a FIFO during the run, $signal"
    dir=$work/fifo-terminal-$name-$signal
    stage "$dir"
    start "$dir"
    to_moment map || continue
    rm "$dir/$name"
    mkfifo "$dir/$name"
    if [ "$signal" = TERM ]; then
      kill -s TERM "$(wayplan_pid)"
      wait_end "$dir" 143
    else
      # At the listing the FIFO is refused at once: nothing waits for a reader.
      tm send-keys -t t n
      wait_for "press <CR>." || continue
      for k in Down Enter Down Enter Down Enter Down Enter '#'; do tm send-keys -t t "$k"; done
      wait_for "Route ID for XALD" || continue
      tm send-keys -t t v23 Enter j5 Enter Enter Enter
      wait_end "$dir" 22
      grep -q "run-time error 22: cannot .* $name: it is a FIFO" "$dir/stderr" ||
        fail "stderr: $(cat "$dir/stderr")"
    fi
    [ -p "$dir/$name" ] || fail "the FIFO is gone"
    other=wayplan.lst
    [ "$name" = wayplan.lst ] && other=wayplan.log
    if [ "$other" = wayplan.log ]; then
      file_is "$dir/wayplan.log" "$old_log" || fail "the log changed"
    else
      file_is "$dir/wayplan.lst" "$old_listing" || fail "the listing changed"
    fi
  done
done

# ---- the spooler -----------------------------------------------------------------------------
print_script=$work/print.script
{ head -n -2 "$world/session"; echo 'line y'; echo 'line y'; } >"$print_script"
stubs=$work/stubs
mkdir -p "$stubs/clean" "$stubs/failing" "$stubs/none"
# Notes its file, then becomes a plain sleep that is looked at from outside.
cat >"$stubs/clean/lp" <<EOF
#!/bin/sh
printf '%s' "\$1" >"$stubs/name"
cat "\$1" >"$stubs/holds"
echo \$\$ >"$stubs/pid"
exec sleep 2
EOF
printf '#!/bin/sh\necho "lp: Error - no default destination available." >&2\nexit 1\n' >"$stubs/failing/lp"
chmod +x "$stubs/clean/lp" "$stubs/failing/lp"

case_name="the DOS-named listing through a clean spooler"
dir=$work/spooler-clean
stage "$dir"
mv "$dir/wayplan.lst" "$dir/WAYPLAN.LST"
(cd "$dir" && PATH="$stubs/clean:$PATH" "$replay" "$print_script" 2>"$dir/err"; echo $? >"$dir/rc") &
job=$!
for _ in $(seq 1 200); do
  [ -s "$stubs/pid" ] && [ "$(cat "/proc/$(cat "$stubs/pid")/comm" 2>/dev/null)" = sleep ] && break
  sleep 0.05
done
pid=$(cat "$stubs/pid" 2>/dev/null)
if [ -n "$pid" ] && [ -d "/proc/$pid" ]; then
  # Signals 1 to 31 at their defaults (the C library keeps 32 and 33 of its own ignored).
  grep -Eq $'^SigIgn:\t[0-9a-f]{8}[08]0000000$' "/proc/$pid/status" ||
    fail "the spooler ignores signals: $(grep SigIgn "/proc/$pid/status")"
  grep -q $'^SigBlk:\t0000000000000000$' "/proc/$pid/status" || fail "the spooler blocks signals"
  fds=$(ls "/proc/$pid/fd" | sort | tr '\n' ' ')
  [ "$fds" = "0 1 2 " ] || fail "the spooler has descriptors $fds"
else
  fail "the spooler never ran"
fi
wait "$job"
[ "$(cat "$dir/rc")" = 0 ] || fail "exit $(cat "$dir/rc"): $(cat "$dir/err")"
[ "$(cat "$stubs/name")" = WAYPLAN.LST ] || fail "the spooler got '$(cat "$stubs/name")'"
cmp -s "$stubs/holds" "$dir/WAYPLAN.LST" || fail "the spooler did not get the listing"
[ -e "$dir/wayplan.lst" ] && fail "a second listing wayplan.lst was made"
grep -q "cannot print" "$dir/err" && fail "a print that went through was reported: $(cat "$dir/err")"

for spooler in failing none; do
  case_name="a spooler that is $spooler"
  dir=$work/spooler-$spooler
  stage "$dir"
  if [ "$spooler" = failing ]; then path="$stubs/failing:$PATH"; else path="$stubs/none"; fi
  (cd "$dir" && PATH="$path" "$replay" "$print_script" 2>"$dir/err")
  code=$?
  [ "$code" = 0 ] || fail "exit $code: $(cat "$dir/err")"
  if [ "$spooler" = failing ]; then
    grep -qF "replay: cannot print wayplan.lst: lp ended with status 1: lp: Error - no default destination available." "$dir/err" ||
      fail "stderr: $(cat "$dir/err")"
  else
    grep -qF "replay: cannot print wayplan.lst: no spooler could be started (lp: No such file or directory, lpr: No such file or directory)" "$dir/err" ||
      fail "stderr: $(cat "$dir/err")"
  fi
done

# ---- dump names ------------------------------------------------------------------------------
case_name="a dump name with ../"
dir=$work/dumps/run
stage "$dir"
printf 'line\ndump ../escaped\n' >"$work/dump.script"
err=$(cd "$dir" && "$replay" "$work/dump.script" 2>&1)
code=$?
[ "$code" = 2 ] || fail "exit $code"
[ "$err" = "replay: line 2: dump wants a plain NAME, without '/'" ] || fail "stderr: $err"
[ -e "$work/dumps/escaped.txt" ] && fail "the dump escaped its folder"
file_is "$dir/wayplan.log" "$old_log" || fail "the run went on"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all two-run cases passed"
