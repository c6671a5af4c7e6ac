# Shared by the real-terminal tests, sourced after `set -u`: a private tmux server whose socket
# lives (and goes) with the test's own directory, a failure that shows the pane, and polling.
# Sets dir (the test's directory) and state (where the shell writes `stty -a` and "done" after
# the program); srv names the server and may be changed between checks.
export LC_ALL=C.UTF-8
dir=$(mktemp -d)
state=$dir/state
srv=tmux
tm() { tmux -S "$dir/$srv" -f /dev/null "$@"; }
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

# Polls until the pane (captured with the given options) holds the text; gives up after 20 s
# (a loaded machine may take that long to post the demo).
waitfor() {
  local text=$1 opts=${2:--p} i
  for ((i = 0; i < 400; i++)); do
    tm capture-pane $opts -t 0 | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

# Polls until the program has ended and the shell has written the terminal's state.
waitstate() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$state" ] && grep -q done "$state" && return 0
    sleep 0.05
  done
  return 1
}

# The terminal must be back in the mode the shell had: line editing, echo, visible cursor,
# main screen.
checkrestored() {
  waitstate || fail "the program did not end"
  grep -qw -- -icanon "$state" && fail "left in raw mode: $(cat "$state")"
  grep -qw -- -echo "$state" && fail "left without echo: $(cat "$state")"
  [ "$(tm display -p -t 0 '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "alternate screen or hidden cursor left behind"
}

# The main menu's items in their order, as tools/main_menu.h lists them.
menuitems() {
  sed -n '/kMainItems = {/,/};/s/^ *"\(.*\)",$/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../tools/main_menu.h"
}

# Moves the main menu's highlight to the item of that text, from the first item down.
menumove() {
  local n
  n=$(menuitems | grep -nxF -- "$1" | cut -d: -f1)
  [ -n "$n" ] || fail "the main menu has no item \"$1\""
  tm send-keys -t 0 Home
  for ((; n > 1; n--)); do tm send-keys -t 0 Down; done
}

# Chooses the main menu's item of that text.
menuchoose() {
  menumove "$1"
  tm send-keys -t 0 Enter
}

# Polls until the main menu's highlight stands on the item of that text.
waithighlight() {
  local i
  for ((i = 0; i < 400; i++)); do
    tm capture-pane -p -t 0 | grep -qE -- "► +$1 +◄" && return 0
    sleep 0.05
  done
  return 1
}

# A demo installation in dir/demo and the menu program started on it, 80x25.
startmenu() {
  local bin=$1
  # With ORV_TEST_PG the demo's record files are on that server.
  "$bin/orvsetup" demo ${ORV_TEST_PG:+--backend postgresql --url "$ORV_TEST_PG"} "$dir/demo" \
    > /dev/null || fail "orvsetup demo"
  cd "$dir/demo" || fail "no demo directory"
  tm new-session -d -x 80 -y 25 \
    "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/orvmenu'; stty -a > '$state'; echo done >> '$state'; sleep 60" ||
    fail "tmux did not start"
  tm set -s escape-time 10
}

# The menu program on a demo installation, and from it the form designer.
startdesigner() {
  startmenu "$1"
  waitfor "Form designer" || fail "the menu program did not draw"
  menuchoose "Form designer"
  waitfor "│ VANTORIX 6 │ F1=Help" || fail "the designer did not start"
}

# Form / Quit with unsaved changes, abandoned; then the menu program ended and the terminal
# checked.
quitunsaved() {
  tm send-keys -t 0 M-f Up Enter
  waitfor "The current page is not saved" || fail "quit did not ask"
  tm send-keys -t 0 Down Enter
  waitfor "MAIN MENU" || fail "the designer did not return to the menu"
  menuchoose "Exit"
  checkrestored
}
