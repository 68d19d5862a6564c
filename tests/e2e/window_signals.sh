#!/usr/bin/env bash
# Signals sent to wayplan in a window (on Xvfb, started here) at the selection screen: SIGTERM and
# SIGHUP end the run with 128 + n and SIGINT with the break (255); every other signal whose
# default action ends the process ends it so; SIGXFSZ is ignored and the run goes on. The files
# are untouched in every case.
set -uo pipefail
build=${WAYPLAN_BUILD_DIR:?}
source=${WAYPLAN_SOURCE_DIR:?}
wayplan="$build/wayplan"
world="$source/tests/reliability/world"
[ -x "$wayplan" ] || { echo "not built"; exit 77; }
source "$(dirname "$0")/lib/xvfb.sh"
require_tools Xvfb
require_window

work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb

failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

old_log=$'01/01/2000, 10:00\r\nthe report of an earlier run\r\n'

# The handlers are in place once SIGTERM and SIGUSR1 are caught and SIGXFSZ is ignored; the
# window opens before they are installed.
has_bit() {  # MASK SIGNAL
  (((0x$1 >> ($(kill -l "$2") - 1)) & 1))
}
window_ready() {  # PID
  local i caught ignored
  for ((i = 0; i < 200; i++)); do
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)
    ignored=$(awk '/^SigIgn:/ {print $2}' "/proc/$1/status" 2>/dev/null)
    if [ -n "$caught" ] && has_bit "$caught" TERM && has_bit "$caught" USR1 &&
      has_bit "$ignored" XFSZ; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

ends_with() {  # PID EXPECTED-CODE
  local pid=$1 expected=$2 i
  for ((i = 0; i < 200; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "did not end"
    kill -KILL "$pid"
  fi
  wait "$pid"
  local code=$?
  [ "$code" = "$expected" ] || fail "exit code $code, expected $expected: $(head -c 2000 "$dir/out")"
  [ "$(cat "$dir/wayplan.log"; printf x)" = "${old_log}x" ] || fail "the log changed"
}

# No signal pending for the process any more, or the process gone: a signal it ignores is
# dropped when sent, one that ends it leaves it ending (and its exit code tells which).
taken() {  # PID
  local i
  for ((i = 0; i < 200; i++)); do
    [ -e "/proc/$1/status" ] || return 0
    [ "$(grep -Ec '^(SigPnd|ShdPnd):[[:space:]]*0+$' "/proc/$1/status" 2>/dev/null)" = 2 ] &&
      return 0
    sleep 0.05
  done
  return 1
}

run() {  # SIGNAL...: each signal in turn; the last one ends the run
  dir=$work/${case_name// /-}
  mkdir -p "$dir"
  cp "$world/wayplan.cfg" "$world/airports.txt" "$world/scenery.bgl" "$dir/"
  printf '%s' "$old_log" >"$dir/wayplan.log"
  (cd "$dir" && ulimit -c 0 && exec "$wayplan" </dev/null >"$dir/out" 2>&1) &
  pid=$!
  window_ready "$pid" || { fail "the window did not open"; kill -KILL "$pid"; wait "$pid"; return 1; }
}

for signal in TERM HUP INT USR1 USR2 ALRM XCPU PROF VTALRM TRAP SYS SEGV BUS FPE ILL ABRT; do
  case_name="$signal in the window"
  case $signal in
    TERM | HUP) expected=$((128 + $(kill -l "$signal"))) ;;
    INT) expected=255 ;;
    *) expected=$((128 + $(kill -l "$signal"))) ;;
  esac
  run || continue
  kill -s "$signal" "$pid"
  ends_with "$pid" "$expected"
done

case_name="XFSZ in the window"
if run; then
  kill -s XFSZ "$pid"
  taken "$pid" || fail "SIGXFSZ stays pending"
  kill -0 "$pid" 2>/dev/null || fail "ended on SIGXFSZ"
  kill -s TERM "$pid"
  ends_with "$pid" 143
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all window signal cases passed"
