#!/usr/bin/env bash
# Read-only files and directories for real: wayplan-replay runs the session of the small world in
# tests/reliability/world as an unprivileged user (root may write read-only files, so the check
# means nothing as root). Each case ends with its message or the run-time report, and the log and
# an earlier listing keep what they held.
set -uo pipefail

build=${WAYPLAN_BUILD_DIR:?}
source=${WAYPLAN_SOURCE_DIR:?}
replay="$build/wayplan-replay"
world="$source/tests/reliability/world"
[ -x "$replay" ] || { echo "no $replay"; exit 77; }

if [ "$(id -u)" -ne 0 ]; then
  as_user() { "$@"; }
elif setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
elif runuser -u nobody -- true 2>/dev/null; then
  as_user() { runuser -u nobody -- "$@"; }
else
  echo "cannot run as an unprivileged user"
  exit 77
fi
user=$(as_user id -un)
group=$(as_user id -gn)

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
as_user test -x "$replay" || { echo "$user cannot run $replay"; exit 77; }

old_log=$'01/01/2000, 10:00\r\nthe report of an earlier run\r\n'
old_listing=$'a listing the user kept\r\n'
failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# A run directory with the world, an earlier log and listing, owned by the unprivileged user.
# The script lies outside it: the session with the save answer SAVE (y or n), or, for "stop",
# the first KEYS lines of the session and a dump of the screen the program ends on.
stage() {
  local save=$1 keys=${2:-0}
  dir=$work/$case_name
  mkdir -p "$dir"
  cp "$world/wayplan.cfg" "$world/airports.txt" "$world/scenery.bgl" "$dir/"
  printf '%s' "$old_log" >"$dir/wayplan.log"
  printf '%s' "$old_listing" >"$dir/wayplan.lst"
  if [ "$save" = stop ]; then
    { grep -v '^#' "$world/session" | head -n "$keys"; echo 'dump screen'; } >"$work/$case_name.script"
  elif [ "$save" = first ]; then
    grep -v '^#' "$world/session" | head -n "$keys" >"$work/$case_name.script"
  else
    sed "s/^line y\$/line $save/" "$world/session" >"$work/$case_name.script"
  fi
  chown -R "$user:$group" "$dir"
}

# Runs the session; sets code and err.
run() {
  err=$(cd "$dir" && as_user "$replay" "$work/$case_name.script" 2>&1 >/dev/null)
  code=$?
}

expect() {  # CODE STDERR-START
  [ "$code" = "$1" ] || fail "exit code $code, expected $1 ($err)"
  case $err in "$2"*) ;; *) fail "stderr '$err', expected it to start with '$2'" ;; esac
}

expect_log() {  # unchanged | grown
  local log
  log=$(cat "$dir/wayplan.log"; printf x)
  log=${log%x}
  if [ "$1" = unchanged ]; then
    [ "$log" = "$old_log" ] || fail "the log changed"
  else
    [ "${log:0:${#old_log}}" = "$old_log" ] || fail "the log lost what it held"
    [ ${#log} -gt ${#old_log} ] || fail "the log did not grow"
  fi
}

expect_listing_kept() {
  [ "$(cat "$dir/wayplan.lst")" = "$(printf '%s' "$old_listing")" ] || fail "the listing changed"
}

case_name=read-only-log
stage y
chmod 444 "$dir/wayplan.log"
run
expect 13 "wayplan: run-time error 13: cannot open wayplan.log (Permission denied)"
expect_log unchanged
expect_listing_kept

case_name=read-only-listing
stage y
chmod 444 "$dir/wayplan.lst"
run
expect 13 "wayplan: run-time error 13: cannot create wayplan.lst (Permission denied)"
expect_log unchanged
expect_listing_kept

case_name=read-only-directory-without-log
stage y
rm "$dir/wayplan.log" "$dir/wayplan.lst"
chmod 555 "$dir"
run
expect 13 "wayplan: run-time error 13: cannot open wayplan.log (Permission denied)"
[ -e "$dir/wayplan.log" ] && fail "a log appeared in a read-only directory"
[ -e "$dir/wayplan.lst" ] && fail "a listing appeared in a read-only directory"

case_name=read-only-directory-keeping-the-listing
stage y
chmod 555 "$dir"
run
expect 0 ""
expect_log grown

case_name=read-only-directory-deleting-the-listing
stage n
chmod 555 "$dir"
run
expect 13 "wayplan: run-time error 13: cannot delete wayplan.lst (Permission denied)"
expect_log grown
[ -e "$dir/wayplan.lst" ] || fail "the listing is gone"

# The same stops come before the selection, so that no work is lost: a script of one key
# would run out at the selection (255) if the run got there.
for what in directory log listing; do
  case_name=read-only-$what-before-the-selection
  stage first 1
  case $what in
    directory)
      rm "$dir/wayplan.log" "$dir/wayplan.lst"
      chmod 555 "$dir"
      report="cannot open wayplan.log (Permission denied)" ;;
    log)
      chmod 444 "$dir/wayplan.log"
      report="cannot open wayplan.log (Permission denied)" ;;
    listing)
      chmod 444 "$dir/wayplan.lst"
      report="cannot create wayplan.lst (Permission denied)" ;;
  esac
  run
  expect 13 "wayplan: run-time error 13: $report"
  [ "$what" = directory ] || { expect_log unchanged; expect_listing_kept; }
done

# Unreadable input files count as missing: their message screens, nothing written.
case_name=unreadable-configuration
stage stop
chmod 000 "$dir/wayplan.cfg"
run
expect 66 "wayplan: wayplan.cfg: cannot open it in the current directory: Permission denied"
grep -qF "** Make sure that the file <wayplan.cfg> is in the current directory! **" \
  "$dir/screen.txt" || fail "no missing-file screen"
expect_log unchanged

case_name=unreadable-scenery
stage stop 3
chmod 000 "$dir/scenery.bgl"
run
expect 66 "wayplan: scenery.bgl: cannot open the scenery file named in wayplan.cfg: Permission denied"
grep -qF "************ File not found ! ************" "$dir/screen.txt" ||
  fail "no file-not-found screen"
expect_log unchanged
expect_listing_kept

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all unprivileged file cases passed"
