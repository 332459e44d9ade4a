# The window as a desktop user meets it, on X screens of common sizes with no
# window manager to rescue it (Xvfb): for text mode and for pictures in
# 320x200, 640x480, 800x600 and 1024x768 modes the window lies wholly on the
# screen and the whole picture shows in it, at 4:3; its title names the
# picture; a circle in a 320x200 picture is round (an ellipse 1.2 times as
# wide with --aspect=off); a resize and F11 (full screen, and back) keep the
# whole picture in sight.
# Skipped (exit status 77) when Xvfb cannot start here, or the build has no
# window program.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/window_check.py"
export XDG_DATA_HOME="$WORK/data"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

XVFB_PID=""
WINDOW_PID=""
close_window() {
  if [ -n "$WINDOW_PID" ]; then
    kill "$WINDOW_PID" 2>/dev/null || true
    wait "$WINDOW_PID" 2>/dev/null || true
    WINDOW_PID=""
  fi
}
stop_screen() {
  close_window
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
trap 'stop_screen; rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM

skip() {
  echo "SKIP: $*"
  exit 77
}
[ -x "$(dirname "$DORNEX")/dornex-window" ] || skip "this build has no window program (dornex-window)"

# A new X screen W x H on a display number that Xvfb finds free; false when
# Xvfb cannot start. -noreset: by default the server resets itself when its
# last client leaves, and a window opened during that reset finds no display.
start_screen() {
  stop_screen
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.err" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$WORK/display" ]; then
    stop_screen
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$WORK/display")"
  for _ in $(seq 50); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
  done
  SCREEN_W=$1
  SCREEN_H=$2
}

# dornex with a window, in the pictures' folder; waits for a window titled
# TITLE (a pattern) and sets WID. False when none came.
open_window() {
  local title="$1"
  shift
  (cd "$WORK/pics" && exec "$DORNEX" --host=sdl --state=none --no-mouse "$@" >"$WORK/window.out" 2>&1 </dev/null) &
  WINDOW_PID=$!
  WID=""
  for _ in $(seq 150); do
    WID="$(xdotool search --name "$title" 2>/dev/null | head -n 1 || true)"
    [ -n "$WID" ] && return 0
    kill -0 "$WINDOW_PID" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}

# "X Y W H" of the window's inside, as the X server has it.
geometry() {
  xwininfo -id "$WID" | awk '/Absolute upper-left X:/ {x = $NF} /Absolute upper-left Y:/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# Waits up to 15 s for the screen to show REF's picture whole in the window,
# in SHAPE, and (with a third argument) the white disc RATIO times as wide as
# tall (window_check.py picture); SEEN is the last thing seen.
see() {
  SEEN=""
  sleep 0.3
  for _ in $(seq 20); do
    import -window root "$WORK/root.png" 2>/dev/null || true
    local geo
    geo="$(geometry)"
    SEEN="$($PY "$CHECK" picture "$WORK/root.png" "$1" "$geo" "$SCREEN_W" "$SCREEN_H" "$2" ${3:+--circle "$3"})" &&
      return 0
    SEEN="$SEEN (window $geo)"
    sleep 0.3
  done
  return 1
}

mkdir -p "$WORK/pics"
cd "$WORK/pics"
for size in 320x200 640x480 800x600 1024x768; do
  $PY "$CHECK" make "p${size%x*}.gif" "${size%x*}" "${size#*x}"
done
# 150 x 125 pixels of a 320 x 200 mode: round on a 4:3 monitor.
$PY "$CHECK" make circle.gif 320 200 --ellipse 150 125

# file, the mode it is shown in, DOS options (no file: DORNEL's file menu)
cases=(
  "|640x400|"
  "p320.gif|320x200|/Z"
  "p640.gif|640x480|/Z"
  "p800.gif|800x600|/A /Z"
  "p1024.gif|1024x768|/A /Z"
)
# The mode's own pixels, headless, to compare the window with.
for c in "${cases[@]}" "circle.gif|320x200|/Z"; do
  IFS='|' read -r file mode opts <<<"$c"
  ref="$WORK/ref_${file:-menu}.png"
  run_dornex --no-mouse --keys="{Shot $ref}{Esc}" $opts $file
  [ "$status" -eq 0 ] || fail "$c: headless exit status $status: $(cat "$WORK/stderr")"
  $PY "$TESTS_DIR/e2e/compare.py" size "$ref" "${mode%x*}" "${mode#*x}" >/dev/null || fail "$c: not shown in $mode"
done
cd "$WORK"

title_of() { [ -n "$1" ] && echo "^${1//./\\.} - DORNEL\$" || echo '^DORNEL$'; }

for screen in 1024x768 1366x768 1920x1080; do
  if ! start_screen "${screen%x*}" "${screen#*x}"; then
    [ "$screen" = 1024x768 ] && skip "Xvfb cannot start here: $(head -c 300 "$WORK/xvfb.err")"
    fail "$screen: Xvfb did not start this time: $(head -c 300 "$WORK/xvfb.err")"
    continue
  fi
  for c in "${cases[@]}"; do
    IFS='|' read -r file mode opts <<<"$c"
    what="$screen, ${file:-text mode} in $mode"
    if ! open_window "$(title_of "$file")" $opts $file; then
      fail "$what: no window titled $(title_of "$file"): $(cat "$WORK/window.out")"
      close_window
      continue
    fi
    if see "$WORK/ref_${file:-menu}.png" 4:3; then echo "$what: $SEEN"; else fail "$what: $SEEN"; fi
    close_window
  done

  # The circle, through a resize and full screen and back.
  what="$screen, circle.gif"
  if ! open_window "$(title_of circle.gif)" /Z circle.gif; then
    fail "$what: no window: $(cat "$WORK/window.out")"
    continue
  fi
  ref="$WORK/ref_circle.gif.png"
  if see "$ref" 4:3 1; then echo "$what: $SEEN"; else fail "$what: $SEEN"; fi
  for size in "500 500" "$((SCREEN_W + 400)) $((SCREEN_H + 300))" "300 700"; do
    xdotool windowsize "$WID" $size
    if see "$ref" 4:3 1; then echo "$what resized to $size: $SEEN"; else fail "$what resized to $size: $SEEN"; fi
  done
  xdotool windowfocus "$WID"
  sleep 0.2
  xdotool key F11
  full=""
  for _ in $(seq 50); do
    [ "$(geometry)" = "0 0 $SCREEN_W $SCREEN_H" ] && full=1 && break
    sleep 0.1
  done
  [ -n "$full" ] || fail "$what: F11 did not fill the screen: $(geometry)"
  if see "$ref" 4:3 1; then echo "$what full screen: $SEEN"; else fail "$what full screen: $SEEN"; fi
  xdotool key F11
  back=""
  for _ in $(seq 50); do
    [ "$(geometry)" != "0 0 $SCREEN_W $SCREEN_H" ] && back=1 && break
    sleep 0.1
  done
  [ -n "$back" ] || fail "$what: a second F11 did not leave full screen"
  if see "$ref" 4:3 1; then echo "$what back from full screen: $SEEN"; else fail "$what back: $SEEN"; fi
  close_window
done

# Square pixels when asked: the circle is 1.2 times as wide as tall, and the
# picture has the mode's own proportions.
what="--aspect=off, circle.gif"
if open_window "$(title_of circle.gif)" --aspect=off /Z circle.gif; then
  if see "$WORK/ref_circle.gif.png" square 1.2; then echo "$what: $SEEN"; else fail "$what: $SEEN"; fi
else
  fail "$what: no window: $(cat "$WORK/window.out")"
fi
close_window

finish
