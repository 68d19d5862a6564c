# The demo world for the scripts that run wayplan in a terminal. The sourcing script sets demo
# (examples/demo) and wayplan; start_demo needs tmux_session.sh.

# demo_wrapper DIR [NAME=VALUE ...]: a copy of the demo world in DIR and DIR/wrapper.sh, which
# runs wayplan --terminal there under a UTF-8 locale with the environment given, between
# BEFORE-WAYPLAN and AFTER-WAYPLAN, writes its exit code to DIR/rc and keeps the pane open.
demo_wrapper() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cp -R "$demo/." "$dir/"
  {
    echo "cd '$dir'"
    echo "printf 'BEFORE-WAYPLAN\n'"
    echo "env LC_ALL=C.UTF-8 $* '$wayplan' --terminal"
    echo "echo \$? >'$dir/rc'"
    echo "printf 'AFTER-WAYPLAN\n'"
    echo "exec sleep 600"
  } >"$dir/wrapper.sh"
}

# start_demo COLUMNS ROWS [NAME=VALUE ...]: wayplan in tmux at COLUMNS x ROWS on a copy of the
# demo world in $dir (named after $case_name) with the environment given, the demo route's
# airports keyed in, up to the split question.
start_demo() {
  local columns=$1 rows=$2
  shift 2
  dir=$work/${case_name// /_}
  new_server
  demo_wrapper "$dir" "$@"
  tm new-session -d -s t -x "$columns" -y "$rows" "bash '$dir/wrapper.sh'"
  wait_for "Departure Airport ID" || return 1
  tm send-keys -t t xkal Enter
  wait_for "Destination Airport ID" || return 1
  tm send-keys -t t xmor Enter
  wait_for "Split Map (Y/N)?"
}
