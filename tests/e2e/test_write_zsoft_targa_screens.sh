# Z (PCX) and T (Targa) on the screens their own tests do not reach: the
# 8514/A (256 colours, read back through its entries) and the S3's packed
# 16-colour mode (the left pixel in the low nibble). Each file is read back
# by Pillow and ImageMagick and compared with the screen at the DAC's 6 bits
# (5 bits for a 16-bit Targa).
source "$(dirname "$0")/lib.sh"
source "$TESTS_DIR/e2e/screens.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"

convert -size 321x200 plasma:fractal -colors 256 P256.GIF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF

# screen | picture | key and answers | file written | bits compared
CASES=(
  "8514|P256.GIF|ZN|P256.PCX|6"
  "8514|P256.GIF|ZY|P256.PCX|6"
  "8514|P256.GIF|TYY|P256.TGA|6"
  "8514|P256.GIF|TNN|P256.TGA|5"
  "s3packed16|P16.GIF|Z|P16.PCX|6"
  "s3packed16|P16.GIF|TYN|P16.TGA|6"
  "s3packed16|P16.GIF|TNY|P16.TGA|5"
)
for case in "${CASES[@]}"; do
  IFS='|' read -r screen file keys out bits <<<"$case"
  c="$screen, $keys"
  rm -f "$out"
  run_screen "$screen" "{Shot a.png}${keys:0:1}Y${keys:1}{Wait 2}{Shot s.png}{Esc}" "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$out" ] || { fail "$c: no $out"; continue; }
  read -r w h <<<"$($PY -c "from PIL import Image; i = Image.open('$out'); print(*i.size)")"
  [ "$h" = "$(identify -format '%h' "$file")" ] || fail "$c: $h rows"
  for d in pil magick; do
    got="$($PY "$WRITTEN" match a.png "$out" c c "$w" "$h" plain "$d" "$bits")" || fail "$c ($d): $got"
  done
done
finish
