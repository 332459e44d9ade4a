# Writing the screen as BMP with W: 8 bits on 256-colour screens and the
# 8514/A, 4 bits on planar and packed 16-colour screens (also the S3's),
# plain and run-length encoded (RLE8, RLE4); direct-colour screens refused. Each
# file is read back by the independent decoders that read its kind and by
# DORNEL itself, and compared with the screen; the size field is the file's
# length.
source "$(dirname "$0")/lib.sh"
source "$TESTS_DIR/e2e/screens.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"
COMPARE="$TESTS_DIR/e2e/compare.py"

convert -size 320x200 plasma:fractal -colors 256 P256.GIF
# Long runs and noise side by side, so that both kinds of record occur.
convert -size 321x200 xc:white -fill red -draw 'rectangle 0,0 300,40' \
  \( -size 321x100 plasma:fractal \) -geometry +0+60 -composite -colors 256 R256.GIF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF

# screen (screens.sh) | file | compress answer | picture rectangle | decoders
cases=(
  "256|P256.GIF|N|0 0 320 200|pil magick netpbm"
  "256|P256.GIF|Y|0 0 320 200|pil magick netpbm"
  "256|R256.GIF|Y|159 140 321 200|pil magick netpbm"
  "256|R256.GIF|N|159 140 321 200|pil magick netpbm"
  "planar16|P16.GIF|N|168 146 296 187|pil magick netpbm"
  "planar16|P16.GIF|Y|168 146 296 187|pil magick netpbm"
  "packed16|P16.GIF|N|488 386 296 187|pil magick netpbm"
  "packed16|P16.GIF|Y|488 386 296 187|pil magick netpbm"
  "s3packed16|P16.GIF|N|488 386 296 187|pil magick netpbm"
  "s3packed16|P16.GIF|Y|488 386 296 187|pil magick netpbm"
  "8514|R256.GIF|N|159 140 321 200|pil magick netpbm"
  "8514|R256.GIF|Y|159 140 321 200|pil magick netpbm"
)
for c in "${cases[@]}"; do
  IFS='|' read -r screen file answer rect decoders <<<"$c"
  rm -f OUT.BMP
  run_screen "$screen" "{Shot a.png}WY${answer}{Wait 2}{Shot s.png}{Esc}" "$file"
  # No name clash here: the written file is named after the picture.
  base="${file%.GIF}"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.BMP" ] || { fail "$c: no $base.BMP"; continue; }
  for d in $decoders; do
    out="$($PY "$WRITTEN" match a.png "$base.BMP" $rect plain "$d")" || fail "$c: $out"
  done
  $PY - "$base.BMP" "$answer" <<'PYEOF' || fail "$c: header"
import os, struct, sys
d = open(sys.argv[1], "rb").read()
size, = struct.unpack_from("<I", d, 2)
bpp, comp = struct.unpack_from("<HI", d, 28)
assert size == len(d) == os.path.getsize(sys.argv[1]), (size, len(d))
assert comp == (0 if sys.argv[2] == "N" else {8: 1, 4: 2}[bpp]), (bpp, comp)
if comp:
    assert d[-2:] == b"\x00\x01" and d[-4:-2] == b"\x00\x00", d[-4:]
PYEOF
  # DORNEL's own decoder shows the written file with the file's colours.
  run_screen "$screen" "{Shot b.png}{Esc}" "$base.BMP"
  read -r x y w h <<<"$rect"
  out="$($PY "$WRITTEN" match b.png "$base.BMP" c c "$w" "$h" plain pil)" || fail "$c: DORNEL's view: $out"
  rm -f "$base.BMP"
done

# A BMP holds palette indices here: no direct-colour screen.
# (The picture itself is a BMP: it stays as it was.)
cp RGB.BMP KEEP.BMP
check_refuses_direct_colour W
cmp -s RGB.BMP KEEP.BMP || fail "W on a direct-colour screen changed RGB.BMP"

# The picture on the screen is the file's picture: the box of "File saved
# as" is gone at the next key and the screen is as before.
run_dornex --keys="{Shot a.png}WYN{Wait 2}{Shot s.png}1{Shot b.png}{Esc}" /Z P256.GIF
$PY "$COMPARE" differ a.png s.png >/dev/null || fail "no message box after writing"
$PY "$COMPARE" same a.png b.png >/dev/null || fail "the message box stayed after the next key"
rm -f P256.BMP

finish
