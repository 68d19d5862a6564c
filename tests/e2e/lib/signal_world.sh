# What the signal scripts share: the reliability world (tests/reliability/world) run in tmux, each
# case in a fresh directory of its own beside an earlier log and listing that must be kept. The
# sourcing script sets tmux_prefix first; sourcing leaves with 77 (skipped) without tmux or the
# program, sets build, source, wayplan and world, and brings in tmux_session.sh and
# world_session.sh.
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
build=${WAYPLAN_BUILD_DIR:?}
source=${WAYPLAN_SOURCE_DIR:?}
wayplan="$build/wayplan"
world="$source/tests/reliability/world"
[ -x "$wayplan" ] || { echo "no $wayplan"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/tmux_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/world_session.sh"

old_log=$'01/01/2000, 10:00\r\nthe report of an earlier run\r\n'
old_listing=$'a listing the user kept\r\n'
wait_seconds=20

# world_dir [without-listing]: the case's directory $dir (after $case_name, blanks as dashes)
# made afresh with the world's files, the earlier log and, unless told, the earlier listing.
world_dir() {
  dir=$work/${case_name// /-}
  mkdir -p "$dir"
  cp "$world/wayplan.cfg" "$world/airports.txt" "$world/scenery.bgl" "$dir/"
  printf '%s' "$old_log" >"$dir/wayplan.log"
  [ "${1:-}" = without-listing ] || printf '%s' "$old_listing" >"$dir/wayplan.lst"
}

# file_is FILE CONTENT: FILE holds CONTENT, to the last byte.
file_is() {
  local got
  got=$(cat "$1"; printf x)
  [ "${got%x}" = "$2" ]
}
