# Writing the screen as Targa with T: 16 bits (five a component) or 24 bits,
# plain or run-length encoded, on 256-colour, planar and packed 16-colour
# (and EGA: colours 0, 85, 170, 255 exactly) and hi-colour (24, 16 and 15
# bits a pixel) screens. Each file is read back
# by Pillow, ImageMagick and netpbm, by its layout (header fields, the
# bottom row first, 16-bit word packing, packets that never cross a row
# end) and shown again by DORNEL, and compared with the screen: at the
# DAC's 6 bits, at 8 bits from a 24-bit screen, at 5 bits where the file or
# the screen holds five.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/writer_pictures.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"
LAYOUT="$TESTS_DIR/e2e/pcx_tga_layout.py"

make_writer_pictures TC.PCX

# options | file | answers (24 bits? compressed?) | picture rectangle | bits compared | show again with
cases=(
  "/Z|R256.GIF|NN|159 140 321 200|5|/Z"
  "/Z|R256.GIF|NY|159 140 321 200|5|/Z"
  "/Z|R256.GIF|YN|159 140 321 200|6|/Z"
  "/Z|R256.GIF|YY|159 140 321 200|6|/Z"
  "/E /Z|P16.GIF|YY|c c 301 187|6|/Z"
  "/E /Z|P16.GIF|NN|c c 301 187|5|/Z"
  "--adapter=ega /M11 /Z|P16.GIF|YN|c c 301 187|8|/Z"
  "/E /A /Z|K16.GIF|YY|c c 1100 900|6|--vram=4096 /A /Z"
  "/Z|TC.PCX|YN|c c 301 181|8|/Z"
  "/Z|TC.PCX|NY|c c 301 181|5|/Z"
  "/M33 /Z|TC.PCX|NN|c c 301 181|5|/Z"
  "/M22 /Z|TC.PCX|YY|c c 301 181|5|/Z"
)
for c in "${cases[@]}"; do
  IFS='|' read -r opts file answers rect bits again <<<"$c"
  base="${file%.*}"
  rm -f "$base.TGA"
  run_dornex --keys="{Shot a.png}TY${answers}{Wait 2}{Shot s.png}{Esc}" $opts "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.TGA" ] || { fail "$c: no $base.TGA"; continue; }
  for d in pil magick netpbm; do
    out="$($PY "$WRITTEN" match a.png "$base.TGA" $rect plain "$d" "$bits")" || fail "$c: $out"
  done
  out="$($PY "$LAYOUT" tga a.png "$base.TGA" $rect "$bits")" || fail "$c: layout: $out"
  want_type=2; [ "${answers:1:1}" = Y ] && want_type=10
  want_depth=16; [ "${answers:0:1}" = Y ] && want_depth=24
  [ "$(od -An -tu1 -j2 -N1 "$base.TGA" | tr -d ' ')" = "$want_type" ] || fail "$c: image type"
  [ "$(od -An -tu1 -j16 -N1 "$base.TGA" | tr -d ' ')" = "$want_depth" ] || fail "$c: depth"
  # DORNEL's own decoder shows the written file.
  run_dornex --keys="{Shot b.png}{Esc}" $again "$base.TGA"
  read -r x y w h <<<"$rect"
  out="$($PY "$WRITTEN" match b.png "$base.TGA" c c "$w" "$h" plain pil "$bits")" || fail "$c: DORNEL's view: $out"
  rm -f "$base.TGA"
done

# Chains: T after B (the black-and-white palette), after a scroll down a
# tall picture, and after the help box.
convert -size 300x700 plasma:fractal -colors 256 TALL.GIF
for c in "B|R256.GIF|159 140 321 200" "{Up}{Up}{Up}{PgUp}|TALL.GIF|c 0 300 700" "?{Enter}|R256.GIF|159 140 321 200"; do
  IFS='|' read -r keys file rect <<<"$c"
  base="${file%.*}"
  rm -f "$base.TGA"
  run_dornex --keys="${keys}{Shot a.png}TYYN{Wait 2}{Esc}" /Z "$file"
  [ -f "$base.TGA" ] || { fail "$keys then T: no file"; continue; }
  if [ "$file" = TALL.GIF ]; then
    # The scrolled screen shows rows 13 and on; the file holds the whole
    # picture: its rows from 13 on are what the screen shows.
    $PY - a.png "$base.TGA" <<'PYEOF' || fail "T after scrolling: the file is not the picture"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
pic = Image.open(sys.argv[2]).convert("RGB")
w, h = pic.size
x = (shot.size[0] - w) // 2
rows = shot.size[1]
a = list(shot.crop((x, 0, x + w, rows)).getdata())
b = list(pic.crop((0, 13, w, 13 + rows)).getdata())
bad = sum(1 for p, q in zip(a, b) if tuple(c >> 2 for c in p) != tuple(c >> 2 for c in q))
assert pic.size == (300, 700) and bad == 0, (pic.size, bad)
PYEOF
  else
    out="$($PY "$WRITTEN" match a.png "$base.TGA" $rect plain pil)" || fail "$keys then T: $out"
  fi
  rm -f "$base.TGA"
done

finish
