# Pictures narrower than 8 pixels on a 16-colour screen, written by the
# writers that store whole plane bytes (W: 4-bit BMP, plain and RLE4; P:
# the four-plane Pictor file): the file is 8 pixels wide, the plane byte
# that holds the picture, and holds what the screen shows there; never a
# file 0 pixels wide. Each file is read by Pillow and
# ImageMagick (BMP) or by its layout (Pictor).
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"
PICS="$TESTS_DIR/e2e/pic_scx.py"

for w in 1 5 7; do
  convert -size ${w}x30 plasma:fractal -colors 16 N$w.GIF
  # The 640 x 480 planar screen: the picture centred, its left edge lowered
  # to a multiple of 8.
  x=$(( (640 - w) / 2 & ~7 )); y=$(( (480 - 30) / 2 ))
  # key and answers | file | how it is read
  for c in "WYN|N$w.BMP|pil magick" "WYY|N$w.BMP|pil magick" "PYY|N$w.PIC|pic"; do
    IFS='|' read -r keys file readers <<<"$c"
    rm -f "$file"
    run_dornex --keys="{Shot a.png}${keys}{Wait 2}{Esc}" /E /Z N$w.GIF
    [ "$status" -eq 0 ] || fail "$w pixels wide, $keys: exit status $status"
    [ -e "$file" ] || { fail "$w pixels wide, $keys: no $file"; continue; }
    for d in $readers; do
      if [ "$d" = pic ]; then
        out="$($PY "$PICS" pic a.png "$file" $x $y 2>&1)" || fail "$w pixels wide, $keys: $out"
      else
        out="$($PY "$WRITTEN" match a.png "$file" $x $y 8 30 plain $d 2>&1)" || fail "$w pixels wide, $keys ($d): $out"
      fi
    done
  done
done
finish
