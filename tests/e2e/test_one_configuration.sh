# One configuration for both programs: a window run handed over to
# dornex-window uses the block that dorncfg wrote into the dornex that was
# run (the manual's example); and an emulated EGA board with the delivered
# tables shows pictures, in the EGA's 640 x 350 mode.
DORNCFG="$(cd "$(dirname "$1")" && pwd)/tools/dorncfg/dorncfg"
WINDOW="$(cd "$(dirname "$1")" && pwd)/dornex-window"
set -- "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "$(cd "$2" && pwd)"
source "$(dirname "$0")/lib.sh"

convert -seed 7 -size 320x200 plasma:fractal -colors 200 +dither P.GIF

# --adapter=ega: the picture is shown with no other option.
run_dornex --adapter=ega --keys='{Shot ega.png}{Esc}' /Z P.GIF
[ "$status" = 0 ] || fail "--adapter=ega: status $status ($(cat stderr))"
/usr/bin/python3 - ega.png P.GIF <<'PY' || fail "--adapter=ega: the picture is not shown"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
assert shot.size == (640, 350), shot.size
# The picture, centred, in 16 colours: its left half dark where the
# original is dark, light where it is light, in most places.
ref = Image.open(sys.argv[2]).convert("L")
part = shot.crop((160, 75, 480, 275)).convert("L")
agree = sum((a > 100) == (b > 100) for a, b in zip(part.getdata(), ref.getdata()))
assert agree > 0.7 * 320 * 200, agree
PY

# A block its owner has configured is the owner's: dornex keeps it, EGA or not.
if [ -x "$DORNCFG" ]; then
  mkdir own
  cp "$DORNEX" own/dornex
  "$DORNCFG" own/dornex >own.cfg
  sed -i 's/^chip_name .*/chip_name "Owner board"/' own.cfg
  "$DORNCFG" own/dornex own.cfg || fail "dorncfg refused its own text"
  set +e
  own/dornex --host=headless --state=none --adapter=ega --vesa=none --keys='{Text own.txt}{Esc}' >/dev/null 2>stderr
  set -e
  grep -q "Owner board" own.txt || fail "a configured block is replaced on an EGA: $(head -1 own.txt)"
fi

# The window: the manual's example rewrites dornex, and the run it hands to
# dornex-window (here with SDL's invisible driver, which then runs headless
# in dornex-window) shows the configured name and colours.
if [ -x "$DORNCFG" ] && [ -x "$WINDOW" ]; then
  mkdir prog
  cp "$DORNEX" "$WINDOW" prog/
  "$DORNCFG" prog/dornex >my.cfg
  sed -i -e 's/^chip_name .*/chip_name "Configured board"/' -e 's/^menu_attr .*/menu_attr 0x4F/' my.cfg
  "$DORNCFG" prog/dornex my.cfg || fail "the manual's example: dorncfg refused"
  for how in window headless; do
    set +e
    if [ $how = window ]; then
      env -u WAYLAND_DISPLAY DISPLAY=:97 SDL_VIDEODRIVER=offscreen prog/dornex --host=sdl --vesa=none --state=none \
        --keys="{Text $how.txt}{Shot $how.png}{Esc}" >/dev/null 2>stderr
    else
      prog/dornex --host=headless --vesa=none --state=none --keys="{Text $how.txt}{Shot $how.png}{Esc}" >/dev/null 2>stderr
    fi
    set -e
    grep -q "Configured board" $how.txt || fail "$how run: the menu names '$(head -1 $how.txt)'"
  done
  # The menu colour too: the two screens are the same.
  cmp -s window.png headless.png || fail "the window run's menu differs from the headless run's"
else
  echo "no dorncfg or dornex-window: the window's configuration is not tried"
fi
finish
