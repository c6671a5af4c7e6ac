#!/usr/bin/env bash
# The posting chain in a real terminal (a private tmux server, 80x25): the menu, the posting to
# the screen file, the viewer, back to the menu and out, with the terminal given back.
#   chain_tmux.sh BINDIR
set -u
bin=$1
export LC_ALL=C.UTF-8
dir=$(mktemp -d)
state=$dir/state
tm() { tmux -S "$dir/tmux" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- pane"
  tm capture-pane -p -t 0 2>&1
  exit 1
}

# Polls until the pane holds the text; gives up after 20 s.
waitfor() {
  local i
  for ((i = 0; i < 400; i++)); do
    tm capture-pane -p -t 0 | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}

"$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
tm new-session -d -x 80 -y 25 -c "$dir/demo" \
  "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/orvmenu'; stty -a > '$state'; echo done >> '$state'; sleep 60" ||
  fail "tmux did not start"
tm set -s escape-time 10

waitfor "Post inventory to job cost" || fail "menu not shown"
tm send-keys -t 0 p Enter
waitfor "OUTPUT SELECTION (Wide):" || fail "device list not shown"
waitfor "╔════" || fail "box glyphs"
tm send-keys -t 0 Down Enter
waitfor "SCRN.TMP   Line 1-24 of" || fail "viewer not shown"
waitfor "INVENTORY TO JOB COST POSTING SESSION" || fail "recap title"
waitfor "CEMENT-PORT-94" || fail "recap lines"
tm send-keys -t 0 End
waitfor "SCRN.TMP   Line" || fail "viewer after End"
tm send-keys -t 0 Escape
waitfor "MAIN MENU" || fail "menu not back"
tm send-keys -t 0 e Enter
for ((i = 0; i < 200; i++)); do
  grep -q done "$state" 2> /dev/null && break
  sleep 0.05
done
grep -q done "$state" 2> /dev/null || fail "menu did not end"
grep -qw -- -icanon "$state" && fail "terminal left in raw mode"
[ "$(tm display -p -t 0 '#{alternate_on} #{cursor_flag}')" = "0 1" ] || fail "screen not given back"
echo ok
