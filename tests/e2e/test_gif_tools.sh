# GIFs written by independent tools (ImageMagick, Pillow) are shown as an
# (Names are kept to 8.3: a bare longer name is looked up as DOS would.)
# independent decode shows them: the picture's rectangle of the screenshot
# taken at the viewer's wait against Pillow, within the DAC's 6-bit precision.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"

convert -size 320x200 plasma:fractal -colors 256 p256.gif
convert -size 400x300 plasma:fractal -colors 16 p16.gif
convert -size 400x300 gradient:navy-orange -colors 2 p2.gif
convert -size 330x250 plasma:fractal -colors 256 -interlace GIF inter.gif
convert -size 800x700 plasma:fractal -colors 256 large.gif
# Several images with delays and disposal on one global map: the background
# (sky blue) is not transparent, so disposal 2 visibly fills.
convert -size 160x120 xc:SkyBlue -colors 8 \
  -dispose previous -delay 20 -page +20+20 -size 40x30 xc:red \
  -dispose background -delay 30 -page +60+50 -size 50x40 xc:yellow \
  -dispose none -delay 10 -page +100+10 -size 30x30 xc:green \
  +map -loop 0 anim_im.gif
# Pillow: transparency, local colour maps and every disposal.
$PY - <<'PYEOF'
from PIL import Image, ImageDraw
pal = [0,0,0, 255,0,0, 0,255,0, 0,0,255, 255,255,0, 255,255,255, 90,40,200, 30,160,140] + [0]*(248*3)
frames = []
for i in range(4):
    im = Image.new("P", (200, 150), 6)
    im.putpalette(pal)
    d = ImageDraw.Draw(im)
    d.rectangle([10 + 30 * i, 20, 60 + 30 * i, 90], fill=1 + i)
    d.ellipse([100, 60 + 10 * i, 180, 140], fill=7)
    frames.append(im)
frames[0].save("anim_pil.gif", save_all=True, append_images=frames[1:],
               duration=[100, 50, 200, 30], disposal=[1, 2, 3, 1], transparency=0, loop=0)
im = Image.new("P", (150, 100), 2)
im.putpalette(pal)
ImageDraw.Draw(im).ellipse([20, 10, 130, 90], fill=4)
im.save("transp.gif", transparency=4)
PYEOF
$PY "$COMPARE" info anim_im.gif | grep -q 'images=4' || fail "anim_im.gif: $($PY "$COMPARE" info anim_im.gif)"
$PY "$COMPARE" info anim_pil.gif | grep -q 'images=4 local=3' || fail "anim_pil.gif: $($PY "$COMPARE" info anim_pil.gif)"

# file, screen size shown
cases=(
  "p256.gif 320x200"
  "p16.gif 640x480"
  "p2.gif 640x480"
  "inter.gif 640x480"
  "large.gif 640x480"
  "anim_im.gif 320x200"
  "anim_pil.gif 320x200"
  "transp.gif 320x200"
)
for c in "${cases[@]}"; do
  set -- $c
  # {Wait} lets the images' delays pass: the shot is taken at the viewer's
  # wait, after the last image (multi-image files: every image is drawn in
  # turn, disposal applied after each, the last state stays on the screen).
  run_dornex --keys="{Wait 30}{Shot $1.png}{Esc}" "$1" /Z
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  out="$($PY "$COMPARE" check "$1.png" "$1" --size "$2")" || fail "$1: $out"
  echo "$1: $out"
done
# Interlaced really is interlaced.
$PY "$COMPARE" info inter.gif | grep -q 'interlaced=1' || fail "inter.gif is not interlaced"

# The name line: without /Z the name is drawn on the last text row, centred.
run_dornex --keys='{Shot named.png}{Esc}' p16.gif
out="$($PY "$COMPARE" check named.png p16.gif --skip-bottom 16)" || fail "named p16.gif: $out"
$PY "$COMPARE" differ named.png p16.gif.png >/dev/null || fail "no name line drawn without /Z"

finish
