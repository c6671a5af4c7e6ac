#!/usr/bin/env bash
# orvkeys in a real terminal (a private tmux server, 80x25): keys sent by name must arrive as
# the programs' key codes, the boxes must show their glyphs and colours, and the terminal must
# be given back however the program ends.
#   orvkeys_tmux.sh ORVKEYS keys|resize|crash
set -u
bin=$1
what=$2
. "$(dirname "$0")/../tmux.sh"

start() {
  local size=$1
  tm new-session -d $size "'$bin'; stty -a > '$state'; echo done >> '$state'; sleep 60" ||
    fail "tmux did not start"
  tm set -s escape-time 10
}

case $what in
  keys)
    start "-x 80 -y 25"
    waitfor "Esc twice=Quit" || fail "orvkeys did not draw"
    waitfor "╔ Sample dialog ═══" || fail "box glyphs"
    waitfor "░▒▓█ ☺♥♦♪ ÇüéâäàÅ" || fail "CP437 glyphs"
    waitfor "Press keys to see their codes │ Esc twice=Quit" || fail "status line prompt"
    tm send-keys -t 0 F1 M-x C-NPage BTab C-Left
    for code in "(0,59)      {F1}" "(0,45)      {A-x}" "(0,118)     {C-PgDn}" \
      "(0,15)      {S-Tab}" "(0,115)     {C-Left}"; do
      waitfor "$code" || fail "key $code not shown"
    done
    tm send-keys -t 0 C-PPage Home End IC DC PPage NPage Up Down Left Right C-Home C-End
    for code in "(0,132)" "(0,71)" "(0,79)" "(0,82)" "(0,83)" "(0,73)" "(0,81)" "(0,72)" \
      "(0,80)" "(0,75)" "(0,77)" "(0,119)" "(0,117)"; do
      waitfor "$code" || fail "key $code not shown"
    done
    tm send-keys -t 0 -l $'\e[13;5u'
    tm send-keys -t 0 F10 Enter BSpace M-1 Tab
    for code in "chr(10)     {C-Enter}" "(0,68)      {F10}" "chr(13)     {Enter}" \
      "chr(8)      {BS}" "(0,120)     {A-1}" "chr(9)      {Tab}"; do
      waitfor "$code" || fail "key $code not shown"
    done
    # An unknown sequence leaves nothing behind: the next key follows directly.
    tm send-keys -t 0 -l $'\e[1;2Q'
    tm send-keys -t 0 -l 'z'
    waitfor "z           z" || fail "key after an unknown sequence"
    tm capture-pane -p -t 0 | grep -qE '1;2|Q  ' && fail "stray characters of an unknown sequence"
    # Colours: DOS blue is ANSI 4, bright colours come from the 90s, blink is SGR 5.
    waitfor $'\e[97m\e[44m╔ Sample dialog' "-p -e" || fail "scheme 6 not bright white on blue"
    waitfor $'\e[34m\e[47m╔ Keys' "-p -e" || fail "scheme 8 not blue on grey"
    waitfor $'\e[30m\e[46m╔ Scheme 4' "-p -e" || fail "scheme 4 not black on cyan"
    waitfor $'\e[5m\e[93mBlinking yellow on blue' "-p -e" || fail "blink"
    waitfor $'\e[90m░\e[97m\e[44m║ Scheme 6' "-p -e" || fail "shadow left of the box"
    [ "$(tm display -p -t 0 '#{cursor_flag}')" = "0" ] || fail "cursor shown"
    tm send-keys -t 0 Escape Escape
    checkrestored
    ;;
  resize)
    start "-x 60 -y 20"
    waitfor "at least 80 columns and 25" || fail "no notice in a small terminal"
    tm resize-window -t 0 -x 80 -y 25
    waitfor "Esc twice=Quit" || fail "not drawn after the resize"
    waitfor "╔ Sample dialog ═══" || fail "box not drawn after the resize"
    tm resize-window -t 0 -x 79 -y 25
    waitfor "at least 80 columns and 25" || fail "no notice after shrinking"
    tm resize-window -t 0 -x 100 -y 30
    waitfor "╔ Keys ═══" || fail "not drawn again"
    tm send-keys -t 0 F2
    waitfor "(0,60)" || fail "keys after resizing"
    tm send-keys -t 0 Escape Escape
    checkrestored
    ;;
  crash)
    for sig in SEGV TERM HUP INT; do
      rm -f "$state"
      srv=tmux-$sig  # a server of its own: the last one may still be going away
      start "-x 80 -y 25"
      waitfor "Esc twice=Quit" || fail "orvkeys did not draw"
      shell=$(tm display -p -t 0 '#{pane_pid}')
      pid=$(pgrep -P "$shell" -x orvkeys) || fail "orvkeys process not found"
      kill -$sig "$pid"
      checkrestored
      tm kill-server
    done
    ;;
  *)
    fail "unknown check $what"
    ;;
esac
echo "ok: $what"
