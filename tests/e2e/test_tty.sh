# The terminal front end, driven in tmux as a person at a terminal would:
# a picture as half blocks, function and Alt keys reaching the program, and
# the terminal put back after Escape, Ctrl+C and a killed process.
source "$(dirname "$0")/lib.sh"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
SOCK="$WORK/tmux.sock"
tm() { tmux -S "$SOCK" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

convert -size 200x100 xc:green -fill yellow -draw "circle 100,50 100,10" B.GIF

# start NAME ARGS...: dornex in its own tmux window of 100 x 30 cells; when
# it ends the window prints its exit status and stays.
start() {
  local name="$1"
  shift
  tm new-session -d -s "$name" -x 100 -y 30 \
    "cd '$WORK' && '$DORNEX' --host=tty --state=none $* ; echo EXIT=\$? ; sleep 600"
}
# wait_for NAME TEXT: until the pane shows TEXT (with its colour codes), 10 s at most.
wait_for() {
  local i
  for i in $(seq 100); do
    tm capture-pane -p -e -t "$1" 2>/dev/null | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
sane() {
  local tty settings
  tty=$(tm display -p -t "$1" '#{pane_tty}')
  settings=$(stty -a -F "$tty")
  for flag in icanon echo isig opost; do
    echo "$settings" | grep -qw -- "$flag" || return 1
  done
}
# The dornex of a window: the child of the window's shell.
pid_of() { pgrep -P "$(tm display -p -t "$1" '#{pane_pid}')" dornex; }

# ---- A picture as half blocks; Escape ends the run and the terminal is back.
start esc B.GIF
wait_for esc "▀" || fail "the picture is drawn in half blocks"
wait_for esc "38;2;255;255;0m" || fail "the yellow circle is in the cells"
tm send-keys -t esc Escape
wait_for esc "EXIT=0" || fail "Escape ends the run with exit 0"
tm capture-pane -p -t esc | grep -q "DORNEL ver" || fail "the banner is on the terminal after the run"
sane esc || fail "the terminal is sane after Escape"

# ---- F3 reaches the viewer (less green: the border's cells change to the
# colour a scripted F3 F3 gives), Alt+X then Y deletes the file.
run_dornex --keys="{F3}{F3}{Shot expected.png}{Esc}" B.GIF
colour=$(/usr/bin/python3 -c "from PIL import Image; print(*Image.open('expected.png').getpixel((5, 5)), sep=';')")
[ "$colour" != "0;130;0" ] || fail "fixture: F3 F3 changes the green"
start keys B.GIF
wait_for keys "38;2;0;130;0m" || fail "the picture for the keys"
tm send-keys -t keys F3 F3
wait_for keys "38;2;${colour}m" || fail "F3 from the terminal does what F3 does"
tm send-keys -t keys Escape
wait_for keys "EXIT=0" || fail "the run with F3 ends"
cp B.GIF DEL.GIF
start alt DEL.GIF
wait_for alt "▀" || fail "the picture for Alt+X"
tm send-keys -t alt M-x
sleep 0.5
tm send-keys -t alt y
sleep 0.5
tm send-keys -t alt Escape
wait_for alt "EXIT=0" || fail "Escape after Alt+X and Y ends the viewer"
[ ! -e DEL.GIF ] || fail "Alt+X from the terminal deleted the file"
sane alt || fail "the terminal is sane after Alt+X"

# ---- The usage screen stays on the terminal after the run.
start usage /?
wait_for usage "EXIT=0" || fail "/? ends with exit 0"
wait_for usage "DORNEL has 3 modes of operation" || fail "the usage text is on the terminal"
sane usage || fail "the terminal is sane after /?"

# ---- The menu: its screen as characters, F1 and Alt keys reaching it.
mkdir menu
cp B.GIF menu/ONE.GIF
tm new-session -d -s menu -x 100 -y 30 "cd '$WORK/menu' && '$DORNEX' --host=tty --state=none ; echo EXIT=\$? ; sleep 600"
wait_for menu "ONE.GIF" || fail "the menu lists the file"
wait_for menu "F2=Slides" || fail "the menu's key lines"
tm send-keys -t menu F1
wait_for menu "F2 does a slideshow" || fail "F1 from the terminal shows the menu's help"
tm send-keys -t menu Escape
sleep 0.5
tm send-keys -t menu M-d
wait_for menu "New slide delay?" || fail "Alt+D from the terminal asks for the slide delay"
tm send-keys -t menu Escape
sleep 0.5
tm send-keys -t menu Escape
wait_for menu "EXIT=0" || fail "Escape leaves the menu"
sane menu || fail "the terminal is sane after the menu"

# ---- Ctrl+C is the program's Ctrl+Break; a killed process puts the terminal back.
start brk B.GIF
wait_for brk "▀" || fail "the picture before Ctrl+C"
tm send-keys -t brk C-c
wait_for brk "EXIT=" || fail "Ctrl+C ends the run"
sane brk || fail "the terminal is sane after Ctrl+C"
start kill B.GIF
wait_for kill "▀" || fail "the picture before the kill"
kill -TERM "$(pid_of kill)"
wait_for kill "EXIT=143" || fail "the killed run ends by its signal"
sane kill || fail "the terminal is sane after a killed process"
tm capture-pane -p -t kill | grep -q "EXIT=143" || fail "the normal screen is back after a kill"
finish
