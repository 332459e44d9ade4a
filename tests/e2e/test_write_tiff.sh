# Writing the screen as TIFF with S, on every kind of screen: 4 bits on
# 16-colour screens (planar and packed), 8-bit palette or (after Y) 24 bits
# on 256-colour screens and the 8514/A, 24 bits on 15-, 16-, 24- and 32-bit
# screens. Each file is read by Pillow, ImageMagick and netpbm and by
# DORNEL itself and compared with the screen it was written from; the IFD's
# fields are checked against the picture.
source "$(dirname "$0")/lib.sh"
source "$TESTS_DIR/e2e/screens.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"

# Odd widths: a 16-colour file is written in whole bytes (planar screens:
# whole plane bytes), so the pixels right of the picture come with it.
convert -size 321x200 plasma:fractal -colors 256 P256.GIF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF
$PY - <<'PYEOF'
from PIL import Image
w, h = 321, 200
im = Image.new("RGB", (w, h))
px = im.load()
for y in range(h):
    for x in range(w):
        px[x, y] = ((x * 255) // (w - 1), (y * 255) // (h - 1), ((x + 2 * y) * 5) % 256)
im.save("RGB.BMP")
PYEOF

for screen in "${SCREENS[@]}"; do
  name="$(screen_name "$screen")"
  kind="$(screen_kind "$screen")"
  bits="$(screen_bits "$kind")"
  case "$kind" in
    idx16) file=P16.GIF answers=("Y") ;;
    idx256) file=P256.GIF answers=("YN" "YY") ;;
    *) file=RGB.BMP answers=("Y") ;;
  esac
  base="${file%.*}"
  for answer in "${answers[@]}"; do
    c="$name, S $answer"
    rm -f "$base.TIF"
    run_screen "$screen" "{Shot a.png}S${answer}{Wait 2}{Shot s.png}{Esc}" "$file"
    [ "$status" -eq 0 ] || fail "$c: exit status $status"
    [ -f "$base.TIF" ] || { fail "$c: no $base.TIF"; continue; }
    # The stored width: whole plane bytes on planar screens, whole bytes on
    # packed ones.
    read -r w h <<<"$(identify -format '%w %h' "$file")"
    case "$name" in
      planar16) w=$(((w + 7) & ~7)) ;;
      *packed16) w=$(((w + 1) & ~1)) ;;
    esac
    for d in pil magick netpbm; do
      out="$($PY "$WRITTEN" match a.png "$base.TIF" c c "$w" "$h" plain "$d" "$bits")" || fail "$c: $out"
    done
    want=24
    [ "$kind" = idx16 ] && want=4
    [ "$kind" = idx256 ] && [ "$answer" = YN ] && want=8
    $PY - "$base.TIF" "$w" "$h" "$want" <<'PYEOF' || fail "$c: header"
import struct, sys
d = open(sys.argv[1], "rb").read()
w, h, bits = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
assert d[:8] == b"II*\x00\x08\x00\x00\x00", d[:8]
n, = struct.unpack_from("<H", d, 8)
assert n == 10, n
tags = {}
for i in range(n):
    tag, typ, count, value = struct.unpack_from("<HHII", d, 10 + 12 * i)
    tags[tag] = (typ, count, value & 0xFFFF if typ == 3 and count == 1 else value)
assert list(tags) == sorted(tags), list(tags)
assert struct.unpack_from("<I", d, 130)[0] == 0
assert tags[256][2] == w and tags[257][2] == h, (tags[256], tags[257], w, h)
assert tags[278][2] == h and tags[259][2] == 1
row = {4: w // 2, 8: w, 24: 3 * w}[bits]
offset, count = tags[273][2], tags[279][2]
assert count == row * h and offset + count == len(d), (offset, count, len(d))
if bits == 24:
    assert tags[258][1:] == (3, 134) and d[134:140] == b"\x08\x00" * 3, tags[258]
    assert tags[262][2] == 2 and tags[277][2] == 3 and offset == 140
else:
    colours = 1 << bits
    assert tags[258][2] == bits and tags[262][2] == 3 and tags[320][1:] == (3 * colours, 134)
    assert offset == 134 + 6 * colours
PYEOF
    # DORNEL's own decoder shows the written file with the file's colours
    # (24-bit files in a 24-bit mode, palette files through the DAC).
    run_dornex --keys="{Shot b.png}{Esc}" /Z "$base.TIF"
    [ "$status" -eq 0 ] || fail "$c: DORNEL's view: exit status $status"
    vbits=6
    [ "$want" = 24 ] && vbits=8
    out="$($PY "$WRITTEN" match b.png "$base.TIF" c c "$w" "$h" plain pil "$vbits")" || fail "$c: DORNEL's view: $out"
    rm -f "$base.TIF"
  done
done

finish
