# Files that end early, of every type read: the picture is shown as far as
# its data goes (those rows as an independent decoder of the whole file
# reads them), the run ends as for a whole file, and batch conversion writes
# what was read, says how many rows that was, and ends with status 1.
# Impossible line lengths are a damaged file, never an open or disk error.
source "$(dirname "$0")/lib.sh"

convert -seed 7 -size 320x200 plasma:fractal -colors 200 +dither src.gif
mkdir whole cut out
/usr/bin/python3 - <<'PY'
from PIL import Image
im = Image.open("src.gif")
im.save("whole/P.PCX")
im.save("whole/R.TGA")                          # colour-mapped, bottom-up, raw
im.save("whole/K.TGA", compression="tga_rle")   # colour-mapped, run-length packed
im.save("whole/B.BMP")
im.save("whole/T.TIF")
im.save("whole/L.TIF", compression="tiff_lzw")
im.save("whole/S.TIF", compression="packbits")

# Compressed TIFFs are saved with their directory after the pixel data,
# where cutting the file would take it away: it is moved to the front.
import struct
def directory_first(path):
    d = open(path, "rb").read()
    assert d[:4] == b"II*\0"
    ifd = struct.unpack_from("<I", d, 4)[0]
    n = struct.unpack_from("<H", d, ifd)[0]
    size = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8}
    entries = [list(struct.unpack_from("<HHII", d, ifd + 2 + 12 * i)) for i in range(n)]
    get = lambda tag: next(e for e in entries if e[0] == tag)
    def values(e):
        width = size[e[1]] * e[2]
        raw = d[e[3]:e[3] + width] if width > 4 else struct.pack("<I", e[3])[:width]
        fmt = {3: "H", 4: "I"}[e[1]]
        return list(struct.unpack_from("<%d%s" % (e[2], fmt), raw))
    offsets, counts = values(get(273)), values(get(279))
    start, end = min(offsets), max(o + c for o, c in zip(offsets, counts))
    blocks, at = b"", 8 + 2 + 12 * n + 4
    for e in entries:
        width = size[e[1]] * e[2]
        if width > 4 and e[0] != 273:
            blocks += d[e[3]:e[3] + width]
            e[3] = at
            at += width
    delta = at + (0 if get(273)[2] * size[get(273)[1]] <= 4 else size[get(273)[1]] * get(273)[2]) - start
    e = get(273)
    fmt = {3: "H", 4: "I"}[e[1]]
    moved = struct.pack("<%d%s" % (e[2], fmt), *[o + delta for o in offsets])
    if len(moved) > 4:
        blocks += moved
        e[3] = at
    else:
        e[3] = struct.unpack("<I", moved.ljust(4, b"\0"))[0]
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", n)
    out += b"".join(struct.pack("<HHII", *e) for e in entries) + struct.pack("<I", 0)
    open(path, "wb").write(out + blocks + d[start:end])
for path in ("whole/L.TIF", "whole/S.TIF"):
    directory_first(path)
    Image.open(path).load()  # still a TIFF that Pillow reads
PY
cp src.gif whole/G.GIF
convert src.gif -compress RLE BMP3:whole/E.BMP
# Types no peer tool writes: DORNEL's own writers make them from the GIF.
for format in lbm cut pic scx; do
  "$DORNEX" --convert=$format --out=whole whole/G.GIF 2>stderr || fail "making a $format file: $(cat stderr)"
done
mv whole/G.LBM whole/I.LBM
mv whole/G.CUT whole/C.CUT
mv whole/G.PAL whole/C.PAL
mv whole/G.PIC whole/X.PIC
scx=$(cd whole && ls G.SC?)
mv "whole/$scx" "whole/Y.${scx##*.}"
scx=Y.${scx##*.}

# Each file cut at about 60 % of its length (the CUT's PAL file stays whole).
for f in whole/*; do
  name=$(basename "$f")
  size=$(stat -c %s "$f")
  if [ "$name" = C.PAL ]; then cp "$f" cut/; else head -c $((size * 6 / 10)) "$f" >"cut/$name"; fi
done

# Batch conversion: every cut file is written, with the rows read.
set +e
"$DORNEX" --convert=bmp --out=out cut/* >stdout 2>stderr
status=$?
set -e
[ "$status" = 1 ] || fail "batch conversion of cut files: status $status, not 1"
# rows NAME: the rows the batch line of cut/NAME reported read
rows() { sed -n "s|^cut/$1: written .* (the file ends early: only the first \([0-9]*\) of 200 rows)\$|\1|p" stderr; }
for f in cut/*; do
  name=$(basename "$f")
  [ "$name" = C.PAL ] && continue
  n=$(rows "$name")
  if [ -z "$n" ]; then
    fail "$name: no 'written ... (the file ends early: only the first N of 200 rows)' line: $(grep "^cut/$name:" stderr)"
  elif [ "$n" -le 0 ] || [ "$n" -ge 200 ]; then
    fail "$name: $n rows reported read of 200"
  fi
done

# Shown as far as it goes: the rows read are the picture's (the bottom ones
# for bottom-up files), the program ends normally.
show_case() {
  local name=$1 reference=$2 order=$3
  local n
  n=$(rows "$name")
  [ -n "$n" ] || return 0  # reported above
  run_dornex --keys='{Shot shot.png}{Esc}' /Z "cut/$name"
  [ "$status" = 0 ] || { fail "$name: status $status ($(cat stderr))"; return 0; }
  /usr/bin/python3 - shot.png "$reference" "$n" "$order" <<'PY' || fail "$name: the $n rows read are not the picture's"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
ref = Image.open(sys.argv[2]).convert("RGB")
n, order = int(sys.argv[3]), sys.argv[4]
assert shot.size == (320, 200), shot.size
rows = range(n) if order == "top" else range(200 - n, 200)
worst = max(abs(a - b) for y in rows for x in range(320)
            for a, b in zip(shot.getpixel((x, y)), ref.getpixel((x, y))))
assert worst <= 4, worst  # the DAC keeps 6 bits a component
PY
}
for case in G.GIF:top R.TGA:bottom K.TGA:bottom B.BMP:bottom E.BMP:bottom T.TIF:top L.TIF:top S.TIF:top \
  I.LBM:top C.CUT:top X.PIC:bottom "$scx":top; do
  show_case "${case%:*}" src.gif "${case##*:}"
done
# The PCX's 256 colours end its file and are cut off with the rest: only the
# run is checked.
run_dornex --keys='{Esc}' /Z cut/P.PCX
[ "$status" = 0 ] || fail "P.PCX cut: status $status ($(cat stderr))"

# Row lengths of 32 KB and more. A PCX line length of 65535 bytes belongs to
# no picture: a damaged file. A 32-bit Targa 16383 pixels wide is a picture,
# shown cut to the screen.
/usr/bin/python3 - <<'PY'
import struct
h = bytearray(128)
h[0], h[1], h[2], h[3], h[65] = 10, 5, 1, 8, 1
struct.pack_into("<4H", h, 4, 0, 0, 15, 3)
struct.pack_into("<H", h, 66, 65535)
open("LONG.PCX", "wb").write(bytes(h) + bytes([0xC1, 7]) * 64)
t = bytearray(18)
t[2], t[16], t[17] = 2, 32, 0x28
struct.pack_into("<HH", t, 12, 16383, 2)
open("WIDE.TGA", "wb").write(bytes(t) + bytes([0x40, 0x80, 0xC0, 0xFF]) * 16383 * 2)
PY
run_dornex --keys='{Esc}' LONG.PCX
[ "$status" = 1 ] && grep -qx "dornex: File error in LONG.PCX" stderr || fail "PCX line length 65535: status $status, $(cat stderr)"
run_dornex --vesa=none --keys='{Shot wide.png}{Esc}' /Z WIDE.TGA
[ "$status" = 0 ] || fail "Targa 16383 pixels wide: status $status, $(cat stderr)"
/usr/bin/python3 - wide.png <<'PY' || fail "Targa 16383 pixels wide: not shown"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
# Reduced to a palette mode: the one colour of the picture, near (C0,80,40).
r, g, b = shot.getpixel((0, 0))
assert abs(r - 0xC0) <= 8 and abs(g - 0x80) <= 8 and abs(b - 0x40) <= 8, (r, g, b)
PY
finish
