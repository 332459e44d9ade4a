# BMP and TIFF pictures written by independent tools (ImageMagick, netpbm,
# Pillow) in every variant they write, at 320 x 200 and 1024 x 768, shown
# headless on the default board and compared with Pillow's decode of the same
# file. Variants DORNEL does not read (V5 headers, Deflate, CCITT,
# predictors) must end with a clean result; picture_facts.py says which, and
# the table says why for each.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/picture_compare.py"
FACTS="$TESTS_DIR/e2e/picture_facts.py"

pillow() {  # pillow SOURCE MODE OUT [COMPRESSION]
  $PY - "$@" <<'PYEOF'
import sys
from PIL import Image
src, mode, out = sys.argv[1:4]
opts = {"compression": sys.argv[4]} if len(sys.argv) > 4 else {}
im = Image.open(src)
im = im.convert(mode) if mode != "P" else im.convert("RGB").quantize(256)
im.save(out, **opts)
PYEOF
}

# name|command; $S is the true-colour source, $P its 256-colour version, $G
# grey, $B two colours, $Q sixteen colours; the command writes $O.
variants=(
  "im-bmp3-1bit|convert \$B -type bilevel BMP3:\$O"
  "im-bmp3-16colours|convert \$Q -type palette -compress none BMP3:\$O"
  "im-bmp3-8bit|convert \$P -type palette -compress none BMP3:\$O"
  "im-bmp3-rle8|convert \$P -type palette -compress RLE BMP3:\$O"
  "im-bmp3-24bit|convert \$S -type truecolor BMP3:\$O"
  "im-bmp2-8bit|convert \$P -type palette BMP2:\$O"
  "im-bmp2-24bit|convert \$S -type truecolor BMP2:\$O"
  "im-bmp-v5|convert \$S BMP:\$O"
  "im-tiff-none-rgb|convert \$S -compress none \$O"
  "im-tiff-lzw-rgb|convert \$S -compress lzw \$O"
  "im-tiff-packbits-rgb|convert \$S -compress rle \$O"
  "im-tiff-lzw-rgb-msb|convert \$S -compress lzw -endian MSB \$O"
  "im-tiff-none-palette|convert \$P -type palette -compress none \$O"
  "im-tiff-lzw-palette|convert \$P -type palette -compress lzw \$O"
  "im-tiff-packbits-grey|convert \$G -type grayscale -compress rle \$O"
  "im-tiff-lzw-grey-msb|convert \$G -type grayscale -compress lzw -endian MSB \$O"
  "im-tiff-none-bilevel|convert \$B -type bilevel -compress none \$O"
  "im-tiff-group4|convert \$B -type bilevel -compress group4 \$O"
  "im-tiff-zip|convert \$S -compress zip \$O"
  "im-tiff-lzw-predictor|convert \$S -compress lzw -define tiff:predictor=2 \$O"
  "netpbm-bmp-win-1bit|pngtopam \$B | ppmtobmp -windows -bpp=1 >\$O"
  "netpbm-bmp-win-4bit|pngtopam \$Q | ppmtobmp -windows -bpp=4 >\$O"
  "netpbm-bmp-win-8bit|pngtopam \$P | ppmtobmp -windows -bpp=8 >\$O"
  "netpbm-bmp-win-24bit|ppmtobmp -windows -bpp=24 \$S >\$O"
  "netpbm-bmp-os2-8bit|pngtopam \$P | ppmtobmp -os2 -bpp=8 >\$O"
  "netpbm-bmp-os2-24bit|ppmtobmp -os2 -bpp=24 \$S >\$O"
  "netpbm-tiff-none-rgb|pnmtotiff -none -truecolor \$S >\$O"
  "netpbm-tiff-lzw-rgb|pnmtotiff -lzw -truecolor \$S >\$O"
  "netpbm-tiff-packbits-rgb|pnmtotiff -packbits -truecolor \$S >\$O"
  "netpbm-tiff-lzw-palette|pngtopam \$P | pnmtotiff -lzw >\$O"
  "netpbm-tiff-packbits-grey|pngtopam \$G | pnmtotiff -packbits >\$O"
  "netpbm-tiff-none-grey-1row|pngtopam \$G | pnmtotiff -none -rowsperstrip=1 >\$O"
  "netpbm-tiff-lzw-bilevel|pngtopam \$B | pamthreshold | pamtopnm | pnmtotiff -lzw >\$O"
  "netpbm-tiff-lzw-predictor|pnmtotiff -lzw -predictor=2 -truecolor \$S >\$O"
  "netpbm-tiff-g4|pngtopam \$B | pamthreshold | pamtopnm | pnmtotiff -g4 >\$O"
  "pillow-bmp-1|pillow \$S 1 \$O"
  "pillow-bmp-L|pillow \$S L \$O"
  "pillow-bmp-P|pillow \$S P \$O"
  "pillow-bmp-RGB|pillow \$S RGB \$O"
  "pillow-tiff-raw-1|pillow \$S 1 \$O"
  "pillow-tiff-raw-L|pillow \$S L \$O"
  "pillow-tiff-raw-P|pillow \$S P \$O"
  "pillow-tiff-raw-RGB|pillow \$S RGB \$O"
  "pillow-tiff-raw-RGBA|pillow \$S RGBA \$O"
  "pillow-tiff-packbits-L|pillow \$S L \$O packbits"
  "pillow-tiff-packbits-RGB|pillow \$S RGB \$O packbits"
  "pillow-tiff-lzw-P|pillow \$S P \$O tiff_lzw"
  "pillow-tiff-lzw-RGB|pillow \$S RGB \$O tiff_lzw"
  "pillow-tiff-lzw-1|pillow \$S 1 \$O tiff_lzw"
  "pillow-tiff-deflate|pillow \$S RGB \$O tiff_adobe_deflate"
  "pillow-tiff-group4|pillow \$S 1 \$O group4"
)

printf '%-34s %-10s %6s  %s\n' VARIANT SIZE STATUS RESULT
for size in 320x200 1024x768; do
  S=src.ppm P=src256.png G=grey.png B=two.png Q=src16.png
  convert -seed 7 -size $size plasma:fractal -blur 0x1 -depth 8 $S
  convert $S -colors 256 $P
  convert $S -colorspace gray -depth 8 $G
  convert $S -colorspace gray -threshold 50% -depth 8 $B
  convert $S -colors 16 $Q
  for v in "${variants[@]}"; do
    name="${v%%|*}"; cmd="${v#*|}"
    ext=TIF; [[ "$name" == *bmp* ]] && ext=BMP
    O="x.$ext"
    rm -f "$O" x.png
    if ! eval "$cmd" 2>/dev/null || [ ! -s "$O" ]; then
      fail "$name $size: the tool did not write the file"
      continue
    fi
    facts="$($PY "$FACTS" "$O")"
    set +e
    timeout 60 "$DORNEX" --host=headless --state=none --keys='{Wait 60}{Shot x.png}{Esc}' "$O" /Z >/dev/null 2>&1
    st=$?
    set -e
    if [ "$st" -ge 124 ]; then
      verdict="CRASH OR HANG"; fail "$name $size: exit status $st"
    elif [ "$facts" != shown ]; then
      verdict="not compared, ${facts}"
      [ "$st" -eq 1 ] || { verdict="SHOULD END WITH A RESULT"; fail "$name $size: exit status $st"; }
    elif [ "$st" -ne 0 ] || [ ! -s x.png ]; then
      verdict="NOT SHOWN"; fail "$name $size: exit status $st"
    else
      tol=4
      [[ "$name" =~ (24bit|RGB|rgb) ]] && tol=8
      if out="$($PY "$COMPARE" check x.png "$O" --tol $tol 2>&1)"; then verdict="compared: $out"
      else verdict="DIFFERS: $out"; fail "$name $size: $out"; fi
    fi
    printf '%-34s %-10s %6s  %s\n' "$name" "$size" "$st" "$verdict"
  done
done

# A true-colour TIFF without a hi-colour mode: with no VESA BIOS the picture
# is reduced to 256 colours (LZW: the colour cube); the mean error against
# the original is printed and held to a bound.
convert -seed 7 -size 320x200 plasma:fractal -blur 0x1 -depth 8 src.ppm
convert src.ppm -compress none red.tif
convert src.ppm -compress lzw -define tiff:predictor=1 redlzw.tif
for run in "256 reduced|--vesa=none|red.tif|12" "LZW, colour cube|--vesa=none|redlzw.tif|30"; do
  IFS='|' read -r label opts file limit <<<"$run"
  rm -f x.png
  set +e
  # shellcheck disable=SC2086
  timeout 60 "$DORNEX" --host=headless --state=none $opts --keys='{Wait 60}{Shot x.png}{Esc}' $file /Z >/dev/null 2>&1
  st=$?
  set -e
  if [ "$st" -ne 0 ] || [ ! -s x.png ]; then fail "$label: exit status $st"; continue; fi
  out="$($PY "$COMPARE" check x.png src.ppm --mean "$limit")" || fail "$label: $out"
  printf '%-34s %-10s %6s  %s\n' "tiff-rgb $label" 320x200 "$st" "$out"
done

finish
