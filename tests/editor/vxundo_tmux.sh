#!/usr/bin/env bash
# Undo in a real terminal (a private tmux server, 80x25): a data element anchored to a text
# line, F8 deletes the line with it, Alt-U brings both back.
#   vxundo_tmux.sh BINDIR
set -u
bin=$1
. "$(dirname "$0")/../tmux.sh"

startdesigner "$bin"
tm send-keys -t 0 Down
tm send-keys -t 0 -l "Total due"
tm send-keys -t 0 Right Right M-d
waitfor "│ Data Field ...     │" || fail "Alt-D did not open the Data menu"
tm send-keys -t 0 Enter
waitfor "Select Data Field" || fail "no field list"
tm send-keys -t 0 Enter IC
waitfor "│Total due  @Date" || fail "the element is not on the text line"
waitfor " Untitled, page 1" || fail "the element was not put down"
tm send-keys -t 0 Home F8
waitfor "│ Line  2 Col   1" || fail "status line"
for ((i = 0; i < 20; i++)); do
  tm capture-pane -p -t 0 | grep -qF "Total due" || break
  sleep 0.05
done
tm capture-pane -p -t 0 | grep -qF "Total due" && fail "F8 left the line"
tm capture-pane -p -t 0 | grep -qF "@Date" && fail "F8 left the anchored element"
tm send-keys -t 0 M-u
waitfor " Undone: line deleted" || fail "no word of the undo on line 25"
waitfor "│Total due  @Date" || fail "the line and its element are not back"
tm send-keys -t 0 M-r
waitfor " Redone: line deleted" || fail "no word of the redo"
quitunsaved
echo "ok"
