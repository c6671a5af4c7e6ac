#!/usr/bin/env bash
# The programs in a real terminal (a private tmux server): a terminal they cannot use is
# refused in one line with the terminal untouched; the notice of a too small terminal can be
# left with Esc and drops what is typed behind it; Ctrl-Z gives the terminal back and the
# screen comes back whole.
# A preview's bold and underline reach the terminal as its modes, from vxprint and from the
# designer, which gets its canvas back as it was.
#   programs_tmux.sh BINDIR unknownterm|noterminal|small|posting|designer|overlay|suspend|
#                    suspendload|preview
set -u
bin=$1
what=$2
. "$(dirname "$0")/../tmux.sh"

# Runs a command in a new 80x25 session; the shell writes its status and the terminal's state.
runin() {
  rm -f "$state"
  tm new-session -d -x 80 -y 25 \
    "$1; echo status=\$? > '$dir/status'; stty -a > '$state'; echo done >> '$state'; sleep 60" ||
    fail "tmux did not start"
  tm set -s escape-time 10
}

# The pane is as the shell left it: nothing but the program's line.
untouched() {
  local line=$1
  checkrestored
  waitfor "$line" "-p -J" || fail "no message \"$line\""
  [ "$(tm capture-pane -p -J -t 0 | grep -c .)" = 1 ] || fail "more than the message on the screen"
  grep -qx "status=1" "$dir/status" || fail "status $(cat "$dir/status"), not 1"
}

case $what in
  unknownterm)
    runin "TERM=unknownterm '$bin/orvmenu'"
    untouched "orvmenu: cannot use this terminal: TERM=unknownterm is unknown"
    tm kill-server
    srv=tmux-dumb
    runin "TERM=dumb '$bin/vxedit'"
    untouched "vxedit: cannot use this terminal: TERM=dumb cannot place the cursor"
    ;;
  noterminal)
    # As over ssh without a terminal: no controlling terminal at all.
    runin "setsid -w '$bin/matxfer' < /dev/null"
    untouched "matxfer: cannot use this terminal: no terminal to draw on"
    ;;
  small)
    "$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
    cd "$dir/demo" || fail "no demo directory"
    rm -f "$state"
    tm new-session -d -x 80 -y 24 \
      "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/orvmenu'; echo status=\$? > '$dir/status'; stty -a > '$state'; echo done >> '$state'; sleep 60" ||
      fail "tmux did not start"
    tm set -s escape-time 10
    waitfor "80 columns and 24 lines" || fail "no notice at 80x24"
    waitfor "Esc=Exit" || fail "the notice does not say how to leave"
    # Typed blind: the posting must not start.
    tm send-keys -t 0 P Enter
    sleep 0.3
    tm resize-window -t 0 -x 80 -y 25
    waitfor "MAIN MENU" || fail "menu not drawn once the terminal is large enough"
    sleep 0.3
    tm capture-pane -p -t 0 | grep -q "POSTING" && fail "keys typed behind the notice were carried out"
    tm capture-pane -p -t 0 | grep -qE "► +$(menuitems | head -1) +◄" ||
      fail "the highlight moved with keys typed behind the notice"
    tm resize-window -t 0 -x 80 -y 24
    waitfor "Esc=Exit" || fail "no notice after shrinking"
    tm send-keys -t 0 Escape
    checkrestored
    grep -qx "status=0" "$dir/status" || fail "Esc at the notice: $(cat "$dir/status"), not 0"
    ;;
  posting)
    # Esc at the notice over the posting's output list is its Esc: back to the menu, nothing
    # posted; Esc at the menu's notice ends the menu.
    "$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
    cd "$dir/demo" || fail "no demo directory"
    runin "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/orvmenu'"
    waitfor "MAIN MENU" || fail "menu not drawn"
    menuchoose "Post inventory to job cost"
    waitfor "OUTPUT SELECTION" || fail "no output selection"
    tm resize-window -t 0 -x 80 -y 24
    waitfor "Esc=Exit" || fail "no notice at 80x24"
    tm send-keys -t 0 Escape
    sleep 0.3
    tm resize-window -t 0 -x 80 -y 25
    waitfor "MAIN MENU" || fail "not back at the menu"
    tm resize-window -t 0 -x 80 -y 24
    waitfor "Esc=Exit" || fail "no notice over the menu"
    tm send-keys -t 0 Escape
    checkrestored
    grep -qx "status=0" "$dir/status" || fail "menu: $(cat "$dir/status"), not 0"
    ORV_CONFIG=orvane.toml "$bin/recutil" stat 'D:\ORVANE\CO1\IVJC' | grep -q '"records":25' ||
      fail "transactions posted after Esc at the output list"
    ;;
  designer)
    # Esc at the notice is Form / Quit: with the page changed, the question comes once the
    # terminal is large enough again.
    "$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
    cd "$dir/demo" || fail "no demo directory"
    runin "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/vxedit'"
    waitfor "Untitled, page 1" || fail "designer not drawn"
    tm send-keys -t 0 x
    waitfor "Line  1 Col   2" || fail "typed text not taken"
    tm resize-window -t 0 -x 80 -y 24
    waitfor "Esc=Exit" || fail "no notice at 80x24"
    tm send-keys -t 0 Escape
    waitfor "a question comes first: please enlarge the window" ||
      fail "unsaved changes dropped at the notice, or no word of the question"
    tm resize-window -t 0 -x 80 -y 25
    waitfor "The current page is not saved" || fail "not asked about the unsaved page"
    tm send-keys -t 0 Down Enter
    checkrestored
    grep -qx "status=0" "$dir/status" || fail "quit: $(cat "$dir/status"), not 0"
    ;;
  overlay)
    # Esc at the notice over an overlay program's dialog cancels it: the designer comes back.
    "$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
    cd "$dir/demo" || fail "no demo directory"
    runin "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/vxedit'"
    waitfor "Untitled, page 1" || fail "designer not drawn"
    tm send-keys -t 0 M-l
    tm send-keys -t 0 L Enter
    waitfor "Report Layout: Lines" || fail "no Lines dialog"
    tm resize-window -t 0 -x 80 -y 24
    waitfor "Esc=Exit" || fail "no notice at 80x24"
    tm send-keys -t 0 Escape
    sleep 0.3
    tm resize-window -t 0 -x 80 -y 25
    waitfor "Untitled, page 1" || fail "the designer did not come back"
    tm capture-pane -p -t 0 | grep -q "Report Layout: Lines" && fail "the dialog is still open"
    tm send-keys -t 0 M-f
    tm send-keys -t 0 Q Enter
    checkrestored
    grep -qx "status=0" "$dir/status" || fail "quit: $(cat "$dir/status"), not 0"
    ;;
  suspend)
    "$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
    cd "$dir/demo" || fail "no demo directory"
    tm new-session -d -x 80 -y 25 "env PS1='$ ' bash --norc --noprofile -i" || fail "tmux did not start"
    tm set -s escape-time 10
    tm send-keys -t 0 "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/orvmenu'" Enter
    waitfor "MAIN MENU" || fail "menu not drawn"
    menumove "Post inventory to job cost"
    waithighlight "Post inventory to job cost" || fail "highlight did not move"
    before=$(tm capture-pane -p -t 0)
    # Ctrl-Z as typed, then the signal as sent by kill: each time the shell is back in its own
    # modes, and after fg the screen is the one before, whole. A stop the program cannot see
    # (SIGSTOP) cannot give the terminal back, but after fg the screen is whole again too.
    shell=$(tm display -p -t 0 '#{pane_pid}')
    pid=$(pgrep -P "$shell" -x orvmenu) || fail "orvmenu process not found"
    for how in key signal stop; do
      case $how in
        key) tm send-keys -t 0 C-z ;;
        signal) kill -TSTP "$pid" ;;
        stop) kill -STOP "$pid" ;;
      esac
      waitfor "Stopped" || fail "not stopped ($how)"
      if [ $how != stop ]; then
        [ "$(tm display -p -t 0 '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
          fail "terminal not given back on suspend ($how)"
      fi
      tm send-keys -t 0 "clear; stty -a > '$state'; fg" Enter
      waitfor "MAIN MENU" || fail "not drawn again after fg ($how)"
      [ $how != stop ] && grep -qw -- -icanon "$state" && fail "shell left in raw mode while stopped ($how)"
      sleep 0.3
      [ "$(tm capture-pane -p -t 0)" = "$before" ] || fail "screen after fg differs ($how)"
    done
    menuchoose "Exit"
    for ((i = 0; i < 200; i++)); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.05
    done
    tm send-keys -t 0 "echo menu-ended-\$?" Enter
    waitfor "menu-ended-0" || fail "menu did not end"
    [ "$(tm display -p -t 0 '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
      fail "terminal not given back at the end"
    ;;
  suspendload)
    # Ctrl-Z and fg on the designer started from the menu, twenty times, on a loaded machine:
    # the menu, the designer and a busy loop on one CPU. Each time the job stops whole and
    # comes back whole: no process of it is left stopped, and the designer is drawn again.
    "$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
    cd "$dir/demo" || fail "no demo directory"
    cpu=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
    taskset -c "$cpu" sh -c 'while :; do :; done' &
    busy=$!
    trap 'kill $busy 2> /dev/null; cleanup' EXIT
    tm new-session -d -x 80 -y 25 "env PS1='$ ' bash --norc --noprofile -i" || fail "tmux did not start"
    tm set -s escape-time 10
    tm send-keys -t 0 "ORV_CONFIG='$dir/demo/orvane.toml' taskset -c $cpu '$bin/orvmenu'" Enter
    waitfor "MAIN MENU" || fail "menu not drawn"
    menuchoose "Form designer"
    waitfor "VANTORIX 6" || fail "designer not started"
    shell=$(tm display -p -t 0 '#{pane_pid}')
    menu=$(pgrep -P "$shell" -x orvmenu) || fail "orvmenu process not found"
    editor=$(pgrep -P "$menu" -x vxedit) || fail "vxedit process not found"
    for ((round = 1; round <= 20; round++)); do
      tm send-keys -t 0 C-z
      waitfor "Stopped" || fail "not stopped (round $round)"
      tm send-keys -t 0 "clear; fg" Enter
      waitfor "VANTORIX 6" || fail "not drawn again after fg (round $round)"
      # A process stopped again after the continue stays so: look twice, apart.
      for look in 1 2; do
        sleep 0.2
        for p in $menu $editor; do
          st=$(ps -o stat= -p "$p")
          case $st in T*) fail "process $p left stopped ($st) after fg (round $round)" ;; esac
        done
      done
      # The designer reads keys again: a character typed moves the cursor, Backspace back.
      tm send-keys -t 0 x
      waitfor "Line  1 Col   2" || fail "typing not taken after fg (round $round)"
      tm send-keys -t 0 BSpace
      waitfor "Line  1 Col   1" || fail "Backspace not taken after fg (round $round)"
    done
    ;;
  preview)
    "$bin/orvsetup" demo "$dir/demo" > /dev/null || fail "orvsetup demo"
    cd "$dir/demo" || fail "no demo directory"
    # The demo's invoice 1003: its company name and number print bold.
    runin "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/vxprint' --preview --form 'JOB COST INVOICE' --from 1003 --to 1003"
    waitfor "Page 1 of 3" || fail "the preview did not show page 1 of 3"
    waitfor $'\e[1mVALLEY RIDGE CONSTRUCTION INC.' "-p -e" || fail "the company name is not bold"
    tm send-keys -t 0 NPage
    waitfor "Page 2 of 3" || fail "PgDn did not turn to page 2"
    # The help over the page, and the page back with its bold.
    tm send-keys -t 0 F1
    waitfor "Help: The report viewer" || fail "F1 showed no help"
    tm send-keys -t 0 Escape
    sleep 0.3
    waitfor $'\e[1mVALLEY RIDGE CONSTRUCTION INC.' "-p -e" || fail "no bold after the help"
    tm send-keys -t 0 Escape
    checkrestored
    grep -qx "status=0" "$dir/status" || fail "vxprint ended with $(cat "$dir/status")"
    # The designer's Form / Preview ... of the demo form with a change not saved, and back to
    # the canvas as it was.
    tm kill-server
    srv=tmux-designer
    runin "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/vxedit'"
    waitfor "Untitled, page 1" || fail "the designer did not start"
    tm send-keys -t 0 M-f Enter
    waitfor "JOB COST INVOICE" || fail "no form list"
    tm send-keys -t 0 Enter
    waitfor "JOB COST INVOICE, page 1" || fail "the demo form did not load"
    tm send-keys -t 0 -l "ZQ"
    waitfor "│ZQ@COLongDesc" || fail "typed text not on the canvas"
    canvas=$(tm capture-pane -p -e -t 0)
    tm send-keys -t 0 M-f M-p
    waitfor "Preview with Invoice" || fail "Form / Preview ... did not list the invoices"
    tm send-keys -t 0 Down Down Enter
    waitfor "Page 1 of 3" || fail "the designer's preview did not show"
    waitfor $'ZQ\e[1mVALLEY RIDGE' "-p -e" || fail "the preview lacks the change or the bold"
    tm send-keys -t 0 NPage
    waitfor "Page 2 of 3" || fail "PgDn did not turn the designer's preview"
    tm send-keys -t 0 Escape
    waitfor "JOB COST INVOICE, page 1" || fail "not back on the canvas"
    sleep 0.3
    [ "$(tm capture-pane -p -e -t 0)" = "$canvas" ] || fail "the canvas is not as it was"
    # A preview with an underlined run, a bold one and plain text after them.
    tm kill-server
    srv=tmux-underline
    printf '\033preview\n\f\nplain \0332TOTAL\0330 and \0331BOLD\0330 end\n' > "$dir/p.prn"
    runin "ORV_CONFIG='$dir/demo/orvane.toml' '$bin/rpshow' '$dir/p.prn'"
    waitfor "Page 1 of 1" || fail "the preview file did not show as a page"
    waitfor $'plain \e[4mTOTAL\e[0m' "-p -e" || fail "TOTAL is not underlined"
    waitfor $'and \e[1mBOLD\e[0m' "-p -e" || fail "BOLD is not bold"
    tm send-keys -t 0 Escape
    checkrestored
    ;;
  *)
    fail "unknown check $what"
    ;;
esac
echo "ok: $what"
