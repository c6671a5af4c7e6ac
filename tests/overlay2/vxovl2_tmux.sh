#!/usr/bin/env bash
# The page lines overlay in a real terminal (a private tmux server, 80x25): from the menu
# program into the designer, Layout / Lines, a new header size saved, back in the designer,
# quit without saving.
#   vxovl2_tmux.sh BINDIR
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

# Polls until the pane (captured with the given options) holds the text; gives up after 10 s.
waitfor() {
  local text=$1 opts=${2:--p} i
  for ((i = 0; i < 200; i++)); do
    tm capture-pane $opts -t 0 | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

"$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
cd "$dir/demo" || fail "no demo directory"
tm new-session -d -x 80 -y 25 \
  "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/orvmenu'; stty -a > '$state'; echo done >> '$state'; sleep 60" ||
  fail "tmux did not start"
tm set -s escape-time 10

waitfor "Form designer" || fail "the menu program did not draw"
tm send-keys -t 0 Enter
waitfor "Header = 6 lines" || fail "the designer did not start"
tm send-keys -t 0 M-l Enter
waitfor "Report Layout: Lines" || fail "Layout / Lines did not start the overlay"
waitfor "54 records per page" || fail "page drawing"
tm send-keys -t 0 Enter
waitfor "Please enter number of lines in Header (Range: 0-66)" || fail "header field"
tm send-keys -t 0 -l "2"
tm send-keys -t 0 Enter
waitfor "58 records per page" || fail "drawing not redrawn"
tm send-keys -t 0 Escape
waitfor "Save changes" || fail "save question"
tm send-keys -t 0 Enter
waitfor "Header = 2 lines" || fail "the designer did not come back with the new header"
waitfor " Untitled, page 1" || fail "line 25"
tm send-keys -t 0 M-f Up Enter
waitfor "The current page is not saved" || fail "quit did not ask"
tm send-keys -t 0 Down Enter
waitfor "MAIN MENU" || fail "the designer did not return to the menu"
tm send-keys -t 0 End Enter
for ((i = 0; i < 200; i++)); do
  [ -s "$state" ] && grep -q done "$state" && break
  sleep 0.05
done
grep -q done "$state" || fail "the menu did not end"
grep -qw -- -icanon "$state" && fail "terminal left in raw mode"
echo "ok"
