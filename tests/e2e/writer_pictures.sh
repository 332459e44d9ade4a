# The pictures the PCX and Targa writer tests show and write, made in the
# current folder: R256.GIF (long runs of 301 equal pixels beside noise),
# P16.GIF (16 colours), K16.GIF (16 colours, larger than 1024 x 768: the
# packed 1280 x 960 screen under /A), and a true-colour picture of odd width
# named by the first argument, shown in a hi-colour mode.
make_writer_pictures() {
  convert -size 321x200 xc:white -fill red -draw 'rectangle 0,0 300,40' \
    \( -size 321x100 plasma:fractal \) -geometry +0+60 -composite -colors 256 R256.GIF
  convert -size 301x187 plasma:fractal -colors 16 P16.GIF
  convert -size 1100x900 plasma:fractal -colors 16 K16.GIF
  /usr/bin/python3 - "$1" <<'PYEOF'
import sys
from PIL import Image
w, h = 301, 181
im = Image.new("RGB", (w, h))
px = im.load()
for y in range(h):
    for x in range(w):
        px[x, y] = ((x * 255) // (w - 1), (y * 255) // (h - 1), ((x + 2 * y) * 5) % 256)
im.save(sys.argv[1])
PYEOF
}
