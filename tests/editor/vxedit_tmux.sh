#!/usr/bin/env bash
# The form designer in a real terminal (a private tmux server, 80x25): from the menu program
# into the designer, the Form menu, text typed on the canvas, quit without saving.
#   vxedit_tmux.sh BINDIR
set -u
bin=$1
. "$(dirname "$0")/../tmux.sh"

startmenu "$bin"

waitfor "Form designer" || fail "the menu program did not draw"
menuchoose "Form designer"
waitfor "│ VANTORIX 6 │ F1=Help" || fail "the designer did not start"
waitfor "│ ARJCHDR          │" || fail "resource window without the default file"
waitfor " Untitled, page 1                                                 (J/C Invoice)" ||
  fail "line 25"
tm send-keys -t 0 M-f
waitfor "╒═════════════╕" || fail "Alt-F did not open the Form menu"
waitfor "││ Load ...    │" || fail "Form menu items"
waitfor "Press Esc to exit Menu" || fail "menu prompt"
# Monochrome preset: the open title reversed against the bar.
waitfor $' \e[37m\e[40m Form \e[30m\e[47m Data' "-p -e" || fail "Form title not reversed"
tm send-keys -t 0 Escape
waitfor "Untitled, page 1" || fail "menu not closed"
tm send-keys -t 0 -l "Hello world"
waitfor "│Hello world" || fail "typed text not on the canvas"
waitfor "│ Line  1 Col  12" || fail "status line"
quitunsaved
echo "ok"
