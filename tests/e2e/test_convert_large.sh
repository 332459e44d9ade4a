# Batch conversion of pictures larger than every standard mode of the batch's
# board (4096 x 3072): each run is given a board with a mode of the picture's
# own size, so the picture is converted whole, to PNG (equal to independent
# decodes) and to PCX (read back whole by netpbm). A picture wider than the
# program's sizes is refused at its header, saying so, with status 1.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/png_check.py"

# True colour wider than 4096 (a TIFF and a 24-bit BMP), a 256-colour GIF
# wider than 4096 and a 256-colour PCX taller than 3072; the reference
# decodes are Pillow's, netpbm's and ImageMagick's.
$PY - <<'PYEOF'
import random
from PIL import Image
random.seed(19)
w, h = 6000, 3200
fractal = Image.effect_mandelbrot((w, h), (-2, -1.2, 1, 1.2), 100)
ramp = Image.linear_gradient("L").resize((w, h))
rgb = Image.merge("RGB", (fractal, ramp, ramp.transpose(Image.Transpose.FLIP_LEFT_RIGHT)))
rgb.save("RGB6K.TIF")
rgb.resize((9000, 400)).save("WIDE24.BMP")
for name in ("RGB6K.TIF", "WIDE24.BMP"):
    Image.open(name).convert("RGB").save(name.replace(".", "_") + ".b.png")

def indexed(size, step):
    im = Image.new("P", size)
    im.putpalette([random.randrange(256) for _ in range(768)])
    px = im.load()
    for y in range(0, size[1], step):
        for x in range(0, size[0], 2):
            px[x, y] = (x // 16 + y // 16 + x * y) % 256
    return im
indexed((8000, 300), 1).save("WIDE.GIF")
indexed((1200, 9000), 3).save("TALL.PCX")
PYEOF
giftopnm WIDE.GIF >wide.pnm 2>/dev/null
pcxtoppm TALL.PCX >tall.pnm 2>/dev/null

mkdir png
batch --convert=png --out=png --jobs=2 RGB6K.TIF WIDE24.BMP WIDE.GIF TALL.PCX
[ "$status" = 0 ] || fail "large pictures to PNG: status $status: $(cat stderr)"
for f in RGB6K.TIF WIDE24.BMP; do
  convert "$f" "${f/./_}.a.ppm"
  out="$($PY "$CHECK" same "png/${f%.*}.PNG" rgb "${f/./_}.a.ppm" "${f/./_}.b.png")" || fail "$f to PNG: $out"
  echo "$f to PNG: $out"
done
for c in "WIDE wide.pnm" "TALL tall.pnm"; do
  set -- $c
  out="$($PY "$CHECK" same "png/$1.PNG" indexed "$2")" || fail "$1 to PNG: $out"
  echo "$1 to PNG: $out"
done

# To PCX: true colour in the 256 colours of the screen, close to the source
# in every band of columns and rows; 256-colour pictures exactly.
mkdir pcx
batch --convert=pcx --out=pcx --jobs=2 RGB6K.TIF WIDE.GIF TALL.PCX
[ "$status" = 0 ] || fail "large pictures to PCX: status $status: $(cat stderr)"
pcxtoppm pcx/RGB6K.PCX >rgb6k.pcx.ppm 2>/dev/null
out="$($PY "$CHECK" near rgb6k.pcx.ppm RGB6K_TIF.b.png 12)" || fail "RGB6K.TIF to PCX: $out"
echo "RGB6K.TIF to PCX: $out"
for c in "WIDE wide.pnm" "TALL tall.pnm"; do
  set -- $c
  pcxtoppm "pcx/$1.PCX" >"$1.pcx.ppm" 2>/dev/null
  out="$($PY "$CHECK" same "$1.pcx.ppm" rgb "$2")" || fail "$1 to PCX: $out"
  echo "$1 to PCX: $out"
done

# Writers that work a whole row of the screen in the program's own memory
# (24-bit PCX, Targa, 24-bit TIFF): the batch gives its runs room for rows
# of the widest screen, so the 8000-wide GIF is written whole and exact.
for f in pcx:24 tga tif:24; do
  d="w_${f/:/_}"
  mkdir "$d"
  batch --convert="$f" --out="$d" WIDE.GIF
  [ "$status" = 0 ] || fail "WIDE.GIF to $f: status $status: $(cat stderr)"
  file=$(ls "$d")
  [ "$f" = pcx:24 ] && { pcxtoppm "$d/$file" >"$d.ppm" 2>/dev/null; file=../$d.ppm; }
  out="$($PY "$CHECK" same "$d/$file" rgb wide.pnm)" || fail "WIDE.GIF to $f: $out"
  echo "WIDE.GIF to $f: $out"
done

# A ColoRIX file holds a screen of a fixed size (640 x 350 for a screen of
# 300 lines, 1024 x 768 at most): the 8000-wide picture cannot fit, and the
# run says so with status 1.
mkdir scx
batch --convert=scx --out=scx WIDE.GIF
[ "$status" = 1 ] || fail "WIDE.GIF to ColoRIX: status $status: $(cat stderr)"
grep -qE "^WIDE.GIF: written scx/WIDE.SC. \(a screen file of 640x350 holds only that much of 8000x300\)$" stderr ||
  fail "WIDE.GIF to ColoRIX: $(cat stderr)"

# Wider than the program's signed 16-bit sizes: a GIF header of 40000 x 100
# pixels is refused by the reader before any row is read; no file is left
# behind.
$PY - <<'PYEOF'
import struct
header = b"GIF89a" + struct.pack("<HHBBB", 40000, 100, 0x80, 0, 0) + bytes(6)
image = b"," + struct.pack("<HHHHB", 0, 0, 40000, 100, 0) + bytes([2, 2, 0x4C, 0x01, 0]) + b";"
open("HUGE.GIF", "wb").write(header + image)
PYEOF
mkdir over
batch --convert=png --out=over HUGE.GIF
[ "$status" = 1 ] || fail "HUGE.GIF: status $status"
grep -qx "HUGE.GIF: failed: Image and screen sizes conflict in $WORK/HUGE.GIF" stderr ||
  fail "HUGE.GIF: $(cat stderr)"
[ -z "$(ls -A over)" ] || fail "HUGE.GIF: left $(ls -A over)"

finish
