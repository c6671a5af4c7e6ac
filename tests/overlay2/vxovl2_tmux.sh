#!/usr/bin/env bash
# The page lines overlay in a real terminal (a private tmux server, 80x25): from the menu
# program into the designer, Layout / Lines, a new header size saved, back in the designer,
# quit without saving.
#   vxovl2_tmux.sh BINDIR
set -u
bin=$1
. "$(dirname "$0")/../tmux.sh"

startmenu "$bin"

waitfor "Form designer" || fail "the menu program did not draw"
menuchoose "Form designer"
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
quitunsaved
echo "ok"
