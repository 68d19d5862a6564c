#!/usr/bin/env bash
# Route design through wayplan-replay on a two-airport world without scenery files: the split
# question's '#', Ctrl-Break while picking, and routes picked with the keys and with the mouse
# reaching the listing.
set -uo pipefail

replay="${WAYPLAN_BUILD_DIR:?}/wayplan-replay"
[ -x "$replay" ] || { echo "no $replay"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL [$1]: $2"
  failures=$((failures + 1))
}

# run NAME SCRIPT-TEXT: a fresh world in $work/NAME, the exit code in $code, stderr in $note
run() {
  local name=$1
  mkdir -p "$work/$name"
  cd "$work/$name" || exit 1
  printf 'x\nairports.txt\n' >wayplan.cfg
  printf 'AAA  Alpha Field - 1000 2000 100\nBBB  Bravo Field - 1400 2100 200\n' >airports.txt
  printf '%s\n' "$2" >script
  "$replay" script 2>stderr </dev/null
  code=$?
  note=$(cat stderr)
}

# The listing's route rows: the navaid column of the lines between the table's rules.
route_rows() {
  awk '/^-+\r?$/ { rules++; next } rules == 2 && NF >= 4 { printf "%s ", $1 }' wayplan.lst
}

run hash_at_split "$(printf 'line aaa\nline bbb\nkey #')"
[ "$code" = 0 ] || fail hash_at_split "exit code $code, expected 0 ($note)"
[ -z "$note" ] || fail hash_at_split "stderr: $note"
[ ! -e wayplan.lst ] || fail hash_at_split "a listing was written"

run break_while_picking "$(printf 'line aaa\nline bbb\nkey n\nkey <Right>\nkey <Break>')"
[ "$code" = 255 ] || fail break_while_picking "exit code $code, expected 255 ($note)"
[ -z "$note" ] || fail break_while_picking "stderr: $note"

# The map from AAA (column 187, row 448) to BBB (column 290, row 33).
run keyboard_route "$(printf 'line aaa\nline bbb\nkey n\nkey <Right>\nkey <Enter>\nkey <Enter>\nkey #\nline')"
rows=$(route_rows)
[ "$rows" = "AAA BBB " ] || fail keyboard_route "listing rows '$rows', expected 'AAA BBB '"

run mouse_route "$(printf 'mouse present\nline aaa\nline bbb\nkey n\ndump map\nmove 291 34\npress left\nrelease\npress both\nline')"
rows=$(route_rows)
[ "$rows" = "AAA BBB " ] || fail mouse_route "listing rows '$rows', expected 'AAA BBB '"
[ -s map.png ] || fail mouse_route "no map dump"

[ "$failures" -eq 0 ] || exit 1
echo "route design cases passed"
