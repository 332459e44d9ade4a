# BIF grey pictures in both layouts, written here byte by byte from grey
# pictures ImageMagick made (the large layout's even rows first, then its odd
# rows), shown headless and compared with those pictures.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/shot_check.py"

to_bif() {
  $PY - "$@" <<'PYEOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
w, h = im.size
large = (w, h) == (640, 480)
rows = list(range(0, h, 2)) + list(range(1, h, 2)) if large else list(range(h))
data = bytearray([0 if large else 1])
for y in rows:
    data += bytes(im.getpixel((x, y)) for x in range(w))
open(sys.argv[2], "wb").write(data)
PYEOF
}

convert -size 640x480 plasma:fractal -colorspace gray -depth 8 large.pgm
convert -size 320x240 gradient:white-black -swirl 200 -colorspace gray -depth 8 small.pgm
to_bif large.pgm LARGE.BIF
to_bif small.pgm SMALL.BIF

# file, expected, options, screen shown
cases=(
  "LARGE.BIF large.pgm /Z    640x480"
  "SMALL.BIF small.pgm /Z    640x480"
  "SMALL.BIF small.pgm /Z/M1 320x200"
  "LARGE.BIF large.pgm /Z/E  640x480"
)
for c in "${cases[@]}"; do
  set -- $c
  opts=$(echo "$3" | sed 's|/| /|g')
  tol=0
  planar=""
  # 16 colours: the 256 greys are reduced to 16; compare loosely.
  [ "$3" = "/Z/E" ] && planar="--planar16" && tol=24
  run_dornex --keys="{Shot shot.png}{Esc}" "$1" $opts
  [ "$status" -eq 0 ] || fail "$1 $3: exit status $status"
  out="$($PY "$CHECK" rect shot.png "$2" --size "$4" --tol $tol $planar)" || fail "$1 $3: $out"
  echo "$1 $3: $out"
done

# A file without its size byte is an error; one cut short ends cleanly.
: >EMPTY.BIF
run_dornex --keys="{Esc}" --text=err.txt EMPTY.BIF /Z
[ "$status" -eq 1 ] || fail "empty file: exit status $status"
[ "$(text_row err.txt 22)" = "File error in EMPTY.BIF" ] || fail "empty file: '$(text_row err.txt 22)'"
head -c 1000 LARGE.BIF >HALF.BIF
run_dornex --keys="{Esc}" HALF.BIF /Z
[ "$status" -eq 0 ] || fail "half file: exit status $status"

finish
