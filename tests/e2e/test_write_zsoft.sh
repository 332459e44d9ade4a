# Writing the screen as PCX with Z: 256 colours in one plane (N to the 24-bit
# question) or true colour in three planes (Y) on a 256-colour screen, 16
# colours in four planes on planar and packed 16-colour screens (and on an
# EGA, whose palette registers give the colours), true colour
# on hi-colour screens (24, 16 and 15 bits a pixel). Each file is read back by
# Pillow, ImageMagick and netpbm, by its layout (header fields, runs that end
# at plane ends, the plane order, the palette after the rows) and shown again
# by DORNEL, and compared with the screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/writer_pictures.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"
LAYOUT="$TESTS_DIR/e2e/pcx_tga_layout.py"

make_writer_pictures TC.TGA

# options | file | keys after Z Y | picture rectangle | layout form | bits compared | show again with
cases=(
  "/Z|R256.GIF|N|159 140 321 200|256p|6|/Z"
  "/Z|R256.GIF|Y|159 140 321 200|24p|6|/Z"
  "/E /Z|P16.GIF||c c 301 187|16|6|/E /Z"
  "/E /A /Z|K16.GIF||c c 1100 900|16|6|/E /A /Z"
  "--adapter=ega /M11 /Z|P16.GIF||c c 301 187|16|8|--adapter=ega /M11 /Z"
  "/Z|TC.TGA||c c 301 181|24|8|/Z"
  "/M33 /Z|TC.TGA||c c 301 181|24|5|/Z"
  "/M22 /Z|TC.TGA||c c 301 181|24|5|/Z"
)
for c in "${cases[@]}"; do
  IFS='|' read -r opts file answer rect form bits again <<<"$c"
  base="${file%.*}"
  rm -f "$base.PCX"
  run_dornex --keys="{Shot a.png}ZY${answer}{Wait 2}{Shot s.png}{Esc}" $opts "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.PCX" ] || { fail "$c: no $base.PCX"; continue; }
  for d in pil magick netpbm; do
    out="$($PY "$WRITTEN" match a.png "$base.PCX" $rect plain "$d" "$bits")" || fail "$c: $out"
  done
  out="$($PY "$LAYOUT" pcx a.png "$base.PCX" $rect "$form" "$bits")" || fail "$c: layout: $out"
  # DORNEL's own decoder shows the written file with the file's colours.
  run_dornex --keys="{Shot b.png}{Esc}" $again "$base.PCX"
  read -r x y w h <<<"$rect"
  out="$($PY "$WRITTEN" match b.png "$base.PCX" c c "$w" "$h" plain pil "$bits")" || fail "$c: DORNEL's view: $out"
  rm -f "$base.PCX"
done

# N to the question to convert writes nothing. (16-colour and hi-colour
# screens are not asked about 24 bits: their cases above answer nothing
# after the convert question, and their files have the form expected.)
run_dornex --keys="ZN{Esc}" /Z R256.GIF
[ -e R256.PCX ] && fail "N to the question to convert wrote R256.PCX"
rm -f R256.PCX

# A chain: Z after F1 (the palette changed) writes the changed colours; Z
# after the help box; Z after + (the next mode up).
for keys in "{F1}{F1}{F1}" "?{Enter}" "+"; do
  rm -f R256.PCX
  run_dornex --keys="${keys}{Shot a.png}ZYN{Wait 2}{Esc}" /Z R256.GIF
  [ -f R256.PCX ] || { fail "$keys then Z: no file"; continue; }
  out="$($PY "$WRITTEN" match a.png R256.PCX c c 321 200 plain pil)" || fail "$keys then Z: $out"
done
rm -f R256.PCX

finish
