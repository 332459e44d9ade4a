# Variants of BMP, TIFF, Targa and IFF that today's tools write (longer BMP
# headers and bit fields, padded RLE rows, 16-bit and planar TIFF samples,
# grey with alpha, HAM and Extra Half-Brite IFF), made small by ImageMagick,
# netpbm, Pillow or variant_fixtures.py, shown headless on the default board
# and compared with an independent decode of the same file.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/picture_compare.py"
FIX="$TESTS_DIR/e2e/variant_fixtures.py"

pillow_save() {  # pillow_save SOURCE MODE OUT [COMPRESSION]
  $PY - "$@" <<'PYEOF'
import sys
from PIL import Image
src, mode, out = sys.argv[1:4]
opts = {"compression": sys.argv[4]} if len(sys.argv) > 4 else {}
im = Image.open(src).convert("RGBA")
if mode == "LA":
    # Grey with an alpha ramp, so a decoder showing the alpha byte differs.
    grey = im.convert("L")
    alpha = Image.linear_gradient("L").resize(grey.size)
    im = Image.merge("LA", (grey, alpha))
else:
    im = im.convert(mode)
im.save(out, **opts)
PYEOF
}

# Independent decodes, as a picture on standard output.
# (ImageMagick writes a 16-colour picture with a maxval of 15 unless told.)
imagemagick() { convert "$1[0]" -auto-orient -alpha off -depth 8 ppm:-; }
netpbm() { ilbmtoppm "$1"; }
pillow() {
  $PY -c 'import sys
from PIL import Image
im = Image.open(sys.argv[1])
im = im.convert("LA").convert("L") if im.mode == "LA" else im
im.convert("RGB").save(sys.stdout.buffer, "PNG")' "$1"
}

# name|command writing $O|decoder (imagemagick, pillow, netpbm, or a file
# the command wrote)|tolerance. $S is a true-colour picture, $P its 256-colour
# version, $Q 16 colours, $G grey; all of odd sizes.
variants=(
  "bmp-v5-24bit|convert \$S BMP:\$O|pillow|8"
  "bmp-v5-8bit|convert \$P -type palette BMP:\$O|pillow|4"
  "bmp-v5-565|convert \$S -define bmp:subtype=RGB565 BMP:\$O|pillow|8"
  "bmp-v5-555|convert \$S -define bmp:subtype=RGB555 BMP:\$O|pillow|8"
  "bmp-v5-1555-alpha|convert \$S -alpha set -channel A -evaluate set 80% +channel -define bmp:subtype=ARGB1555 BMP:\$O|pillow|8"
  # ImageMagick widens 4-bit components by shifting (15 gives 240), DORNEL
  # by repeating their bits (15 gives 255), as bmpsuite's reference does.
  "bmp-v5-4444-alpha|convert \$S -alpha set -channel A -evaluate set 80% +channel -define bmp:subtype=ARGB4444 BMP:\$O|imagemagick|16"
  "bmp-v5-8888-alpha|convert \$S -alpha set -channel A -evaluate set 80% +channel -define bmp:subtype=ARGB8888 BMP:\$O|pillow|8"
  "bmp-v4-24bit|convert \$S BMP:v5.bmp && $PY \$FIX bmp-header 108 v5.bmp \$O|imagemagick|8"
  "bmp-v4-8bit|convert \$P -type palette BMP:v5.bmp && $PY \$FIX bmp-header 108 v5.bmp \$O|imagemagick|4"
  "bmp-v3-565|convert \$S -define bmp:subtype=RGB565 BMP:v5.bmp && $PY \$FIX bmp-header 56 v5.bmp \$O|imagemagick|8"
  "bmp-v3-4444|convert \$S -alpha set -define bmp:subtype=ARGB4444 BMP:v5.bmp && $PY \$FIX bmp-header 56 v5.bmp \$O|imagemagick|16"
  "bmp-v2-8888|convert \$S -alpha set -define bmp:subtype=ARGB8888 BMP:v5.bmp && $PY \$FIX bmp-header 52 v5.bmp \$O|imagemagick|8"
  "bmp-rle8-odd-width|convert \$P -type palette -compress RLE BMP3:\$O|imagemagick|4"
  "bmp-v5-rle8-odd-width|convert \$P -type palette -compress RLE BMP:\$O|imagemagick|4"
  "tiff-rgb16|convert \$S -depth 16 -compress none \$O|pillow|8"
  "tiff-rgb16-msb|convert \$S -depth 16 -compress none -endian MSB \$O|imagemagick|8"
  "tiff-rgb16-lzw-predictor|convert \$S -depth 16 -compress lzw \$O|pillow|8"
  "tiff-rgb16-packbits|convert \$S -depth 16 -compress rle \$O|imagemagick|8"
  # Pillow cuts 16-bit grey at 255 rather than scaling it: not the decoder here.
  "tiff-grey16|convert \$G -depth 16 -type grayscale -compress none \$O|imagemagick|4"
  "tiff-grey16-lzw-msb|convert \$G -depth 16 -type grayscale -compress lzw -endian MSB \$O|imagemagick|4"
  "tiff-planar-rgb|convert \$S -interlace plane -compress none \$O|pillow|8"
  "tiff-planar-rgb-packbits|convert \$S -interlace plane -compress rle -define tiff:rows-per-strip=3 \$O|pillow|8"
  "tiff-planar-rgb16|convert \$S -depth 16 -interlace plane -compress none \$O|imagemagick|8"
  "tiff-planar-rgba|convert \$S -alpha set -interlace plane -compress none \$O|pillow|8"
  "tiff-grey-alpha|pillow_save \$S LA \$O|pillow|4"
  "tiff-grey-alpha-lzw|pillow_save \$S LA \$O tiff_lzw|pillow|4"
  "tiff-grey16-alpha|convert \$G -alpha set -channel A -fx 'i/w' +channel -depth 16 -type GrayscaleAlpha -compress none \$O|imagemagick|4"
  "tga-grey-alpha|pillow_save \$S LA \$O|pillow|4"
  "tga-grey-alpha-rle|pillow_save \$S LA \$O tga_rle|pillow|4"
  # ilbmtoppm widens HAM6's 4-bit values by shifting (15 gives 240),
  # DORNEL by repeating their bits (15 gives 255, as the hardware shows it).
  "iff-ham6|ppmtoilbm -ham6 \$S >\$O|netpbm|16"
  "iff-ham8|ppmtoilbm -ham8 \$S >\$O|netpbm|8"
  "iff-ham6-uncompressed|ppmtoilbm -ham6 -cmethod none \$S >\$O|netpbm|16"
  "iff-extra-half-brite|$PY \$FIX iff-ehb \$O|netpbm|4"
  "bmp-rle4-padded|$PY \$FIX bmp-rle4-padded \$O expected.ppm|imagemagick|4"
)

printf '%-24s %-8s %6s  %s\n' VARIANT SIZE STATUS RESULT
for size in 61x37 127x50; do
  S=src.ppm P=src256.png Q=src16.png G=grey.png
  convert -seed 5 -size $size plasma:fractal -blur 0x1 -depth 8 $S
  convert $S -colors 256 $P
  convert $S -colors 16 $Q
  convert $S -colorspace gray -depth 8 $G
  for v in "${variants[@]}"; do
    IFS='|' read -r name cmd decoder tol <<<"$v"
    case "$name" in bmp*) ext=BMP ;; tiff*) ext=TIF ;; tga*) ext=TGA ;; *) ext=LBM ;; esac
    O="x.$ext"
    rm -f "$O" x.png expected.img expected.ppm
    if ! eval "$cmd" 2>/dev/null || [ ! -s "$O" ]; then
      fail "$name $size: the tool did not write the file"
      continue
    fi
    set +e
    timeout 60 "$DORNEX" --host=headless --state=none --text=x.txt --keys='{Wait 60}{Shot x.png}{Esc}' "$O" /Z \
      >/dev/null 2>&1
    st=$?
    set -e
    if [ "$st" -ne 0 ] || [ ! -s x.png ]; then
      verdict="NOT SHOWN: $(grep -v '^ *$' x.txt 2>/dev/null | tail -n 1 | sed 's/ *$//')"
      fail "$name $size: exit status $st"
    else
      case "$decoder" in
        imagemagick|pillow|netpbm) "$decoder" "$O" >expected.img 2>/dev/null || { fail "$name $size: $decoder refused it"; continue; } ;;
        *) cp "$decoder" expected.img ;;
      esac
      if out="$($PY "$COMPARE" check x.png - --tol "$tol" <expected.img 2>&1)"; then verdict="$decoder: $out"
      else verdict="DIFFERS from $decoder: $out"; fail "$name $size: $out"; fi
    fi
    printf '%-24s %-8s %6s  %s\n' "$name" "$size" "$st" "$verdict"
  done
done

finish
