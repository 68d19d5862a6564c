#!/usr/bin/env bash
# A real full disk (a small tmpfs in a mount namespace of its own) cuts the log record in the
# middle: the run ends with run-time error 28 and the log holds exactly what it held. Once there
# is room again, the next run appends its record whole, on a line of its own. A file-size limit
# (ulimit -f) that cuts the record the same way ends with error 27 instead of SIGXFSZ.
set -uo pipefail

build=${WAYPLAN_BUILD_DIR:?}
source=${WAYPLAN_SOURCE_DIR:?}
replay="$build/wayplan-replay"
world="$source/tests/reliability/world"
[ -x "$replay" ] || { echo "no $replay"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# An earlier log of 4000 bytes: its last page has room for the first 96 bytes of a record only.
printf -v old_log '01/01/2000, 10:00\r\n%3979s\r\n' ''
[ ${#old_log} -eq 4000 ] || { echo "the earlier log is ${#old_log} bytes"; exit 1; }

stage() {  # DIR
  mkdir -p "$1"
  cp "$world/wayplan.cfg" "$world/airports.txt" "$world/scenery.bgl" "$1/"
  printf '%s' "$old_log" >"$1/wayplan.log"
}

log_is_old() { [ "$(cat "$1/wayplan.log"; printf x)" = "${old_log}x" ]; }

# After the failed run, a run with room appends one record whole: the log is the earlier log
# followed by what the listing holds, and that starts with the date line.
check_next_run() {  # DIR
  (cd "$1" && "$replay" "$world/session" 2>"$1/note2")
  local code=$?
  [ "$code" = 0 ] || { fail "the next run ended with $code: $(cat "$1/note2")"; return; }
  local log listing
  log=$(cat "$1/wayplan.log"; printf x)
  listing=$(cat "$1/wayplan.lst"; printf x)
  [ "$log" = "${old_log}${listing}" ] || fail "the log is not the earlier log and this run's record"
  case $listing in [0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]*) ;;
    *) fail "the record does not start with its date line" ;; esac
}

case_name="full tmpfs"
if unshare -rm true 2>/dev/null; then
  disk=$work/disk
  mkdir -p "$disk"
  # shellcheck disable=SC2016
  unshare -rm bash -c '
    set -u
    mount -t tmpfs -o size=256k tmpfs "$1" || exit 77
    cd "$1"
    '"$(declare -f stage)"'
    old_log=$2 world=$3
    stage run
    cd run
    head -c 1M /dev/zero >filler 2>/dev/null
    truncate -s -4096 filler  # one page free: the listing fits, the log record does not
    "$4" "$world/session" 2>"$5/note"  # beside the full disk, as the exit code
    echo $? >"$5/rc"
    rm filler
    cp -a "$1/run" "$5/"
  ' bash "$disk" "$old_log" "$world" "$replay" "$work"
  status=$?
  if [ "$status" = 77 ]; then
    echo "skipped: a tmpfs cannot be mounted here"
  elif [ ! -f "$work/rc" ]; then
    fail "the run on the tmpfs did not take place ($status)"
  else
    code=$(cat "$work/rc")
    [ "$code" = 28 ] || fail "exit code $code, expected 28 ($(cat "$work/note"))"
    grep -q "run-time error 28: cannot write wayplan.log" "$work/note" ||
      fail "no run-time report for the log: $(cat "$work/note")"
    log_is_old "$work/run" || fail "the log does not hold exactly what it held"
    check_next_run "$work/run"
  fi
else
  echo "skipped: no mount namespace for a tmpfs"
fi

case_name="ulimit -f"
dir=$work/limited
stage "$dir"
# 5 blocks of 1024 bytes: the 1120 bytes after the earlier log hold the listing's start only.
(cd "$dir" && ulimit -f 5 && "$replay" "$world/session" 2>note)
code=$?
[ "$code" = 27 ] || fail "exit code $code, expected 27 ($(cat "$dir/note"))"
grep -q "run-time error 27: cannot write wayplan.log" "$dir/note" ||
  fail "no run-time report for the log: $(cat "$dir/note")"
log_is_old "$dir" || fail "the log does not hold exactly what it held"
check_next_run "$dir"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all full-disk cases passed"
