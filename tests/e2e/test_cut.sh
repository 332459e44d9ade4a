# CUT pictures with their palette files, written here byte by byte from the
# layout (run packets per row; a 40-byte palette header, then 6-byte entries
# in 512-byte blocks), shown headless and compared with ImageMagick's decode
# of the same pair of files.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/shot_check.py"

# Writes NAME.CUT and NAME.PAL from a palette picture; runs of up to 127.
make_cut() {
  $PY - "$@" <<'PYEOF'
import struct, sys
from PIL import Image
src, name = sys.argv[1], sys.argv[2]
im = Image.open(src).convert("P", palette=Image.ADAPTIVE, colors=int(sys.argv[3]))
w, h = im.size
px = list(im.getdata())
out = bytearray(struct.pack("<HHH", w, h, 0))
for y in range(h):
    row = px[y * w:(y + 1) * w]
    packets, i = bytearray(), 0
    while i < w:
        run = 1
        while i + run < w and run < 127 and row[i + run] == row[i]:
            run += 1
        if run >= 3:
            packets += bytes([0x80 | run, row[i]])
            i += run
            continue
        j = i
        while j < w and j - i < 127 and not (j + 2 < w and row[j] == row[j + 1] == row[j + 2]):
            j += 1
        packets += bytes([j - i]) + bytes(row[i:j])
        i = j
    packets.append(0)
    out += struct.pack("<H", len(packets)) + packets
open(name + ".CUT", "wb").write(out)
colours = int(sys.argv[3])
palette = (im.getpalette() + [0] * 768)[:3 * colours]
pal = bytearray(40)
pal[0:2] = b"AH"
struct.pack_into("<HHBBHHHHHH", pal, 2, 0, 0, 0x0A, 0, 0, 0, colours - 1, 255, 255, 255)
for i in range(colours):
    if len(pal) % 512 > 512 - 6:
        pal += bytes(512 - len(pal) % 512)
    r, g, b = palette[3 * i:3 * i + 3]
    pal += struct.pack("<HHH", r, g, b)
open(name + ".PAL", "wb").write(pal)
PYEOF
}

# name, size, colours, screen shown
cases=(
  "SMALL 150x90   256 320x200"
  "ODD   321x201  40  640x480"
  "WIDE  640x100  16  640x480"
  "BIG   800x600  256 640x480"
)
for c in "${cases[@]}"; do
  set -- $c
  convert -size "$2" plasma:fractal -depth 8 "$1.src.png"
  make_cut "$1.src.png" "$1" "$3"
  convert "$1.CUT" "$1.expected.ppm"
  run_dornex --keys="{Shot $1.png}{Esc}" "$1.CUT" /Z
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  out="$($PY "$CHECK" rect "$1.png" "$1.expected.ppm" --size "$4")" || fail "$1: $out"
  echo "$1: $out"
done

# A planar 16-colour screen (/E) with a 16-colour palette file (the palette
# registers take the colours a little less finely than the DAC does).
run_dornex --keys="{Shot e.png}{Esc}" WIDE.CUT /Z /E
out="$($PY "$CHECK" rect e.png WIDE.expected.ppm --planar16 --size 640x480 --tol 4)" || fail "WIDE /E: $out"
echo "WIDE /E: $out"

# Without its palette file the picture keeps the palette the mode set left:
# the same indices through the default palette, so not ImageMagick's colours.
cp SMALL.CUT NOPAL.CUT
run_dornex --keys="{Shot nopal.png}{Esc}" NOPAL.CUT /Z
[ "$status" -eq 0 ] || fail "no palette file: exit status $status"
$PY "$CHECK" rect nopal.png SMALL.expected.ppm >/dev/null && fail "no palette file: the palette file's colours shown"

# Damaged files: a short header is an error; a row whose runs overflow it
# and a file cut short end cleanly.
printf '\x10\x00\x02' >SHORT.CUT
run_dornex --keys="{Esc}" --text=err.txt SHORT.CUT /Z
[ "$status" -eq 1 ] || fail "short header: exit status $status"
[ "$(text_row err.txt 22)" = "File error in SHORT.CUT" ] || fail "short header: '$(text_row err.txt 22)'"
$PY - <<'PYEOF'
import struct
row = bytearray(b"\0\0") + bytes([0xFF, 9]) * 60 + b"\0"
open("OVER.CUT", "wb").write(struct.pack("<HHH", 100, 50, 0) + bytes(row) * 50)
PYEOF
run_dornex --keys="{Shot over.png}{Esc}" OVER.CUT /Z
[ "$status" -eq 0 ] || fail "overflowing runs: exit status $status"
head -c 5000 BIG.CUT >HALF.CUT
run_dornex --keys="{Esc}" HALF.CUT /Z
[ "$status" -eq 0 ] || fail "cut file: exit status $status"

finish
