# The keys of the reliability world's session (tests/reliability/world) in tmux, up to a moment:
# selection (the first question), scan FILE (FILE is being read), map (the split question) or
# listing (the first pause of the route listing). Needs tmux_session.sh.
to_moment() {  # MOMENT [FILE]
  wait_for "Departure Airport ID" || return 1
  [ "$1" = selection ] && return 0
  tm send-keys -t t Enter Right Enter
  if [ "$1" = scan ]; then
    wait_for "Please wait - Reading $2 for Navaids"
    return
  fi
  wait_for "Split Map (Y/N)?" || return 1
  [ "$1" = map ] && return 0
  tm send-keys -t t n
  wait_for "press <CR>." || return 1
  local k
  for k in Down Enter Down Enter Down Enter Down Enter '#'; do tm send-keys -t t "$k"; done
  wait_for "Route ID for XALD" || return 1
  tm send-keys -t t v23 Enter j5 Enter Enter Enter
  wait_for "Press any Key..."
}
