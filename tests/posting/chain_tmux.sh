#!/usr/bin/env bash
# The posting chain in a real terminal (a private tmux server, 80x25): the menu, the posting to
# the screen file, the viewer, back to the menu and out, with the terminal given back.
#   chain_tmux.sh BINDIR
set -u
bin=$1
. "$(dirname "$0")/../tmux.sh"

startmenu "$bin"

waitfor "Post inventory to job cost" || fail "menu not shown"
menuchoose "Post inventory to job cost"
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
menuchoose "Exit"
checkrestored
echo ok
