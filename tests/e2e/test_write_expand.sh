# E writes an uncompressed 16-bit copy of the run-length Targa file on the
# screen: from Pillow's, ImageMagick's and netpbm's run-length files (24 and
# 32 bits, colour-mapped, grey) and hand-made ones whose rows run top down
# or right to left and whose packets cross row ends. The copy's header (type
# 2, 16 bits, the row order kept) and size are checked; it is read back by
# Pillow, ImageMagick, netpbm and DORNEL and compared with the screen at the
# five bits a component it holds. Also: the picture and the viewer go on as
# before, the copy may not take the file's own name, Escape writes nothing,
# E does nothing on other files, and a full disk leaves no copy.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"
COMPARE="$TESTS_DIR/e2e/compare.py"

$PY - <<'PYEOF'
import struct
from PIL import Image
w, h = 301, 181
im = Image.new("RGB", (w, h))
px = im.load()
for y in range(h):
    for x in range(w):
        # Bands of equal colour (long packets) beside noise.
        px[x, y] = (200, 40, 40) if y < 60 else ((x * 255) // (w - 1), (y * 255) // (h - 1), ((x + 2 * y) * 5) % 256)
im.save("PILRGB.TGA", compression="tga_rle")
im.convert("RGBA").save("PILRGBA.TGA", compression="tga_rle")
im.convert("P", palette=Image.ADAPTIVE, colors=200).save("PILMAP.TGA", compression="tga_rle")
im.convert("L").save("PILGREY.TGA", compression="tga_rle")
im.save("SRC.PNG")
im.save("PLAIN.TGA")

# By hand: 7 x 5 pixels, 24 bits, packets that cross row ends; once with
# the top row first, once with rows running right to left.
small = [((x * 40) % 256, (y * 60) % 256, 100 if x < 4 else 250) for y in range(5) for x in range(7)]
def packets(pixels):
    out, i = bytearray(), 0
    while i < len(pixels):
        n = 1
        while i + n < len(pixels) and n < 128 and pixels[i + n] == pixels[i]:
            n += 1
        if n > 1:
            out += bytes([0x80 | (n - 1)]) + bytes(pixels[i][::-1])
        else:
            n = min(5, len(pixels) - i)  # raw packets of 5 cross the 7-pixel rows
            out += bytes([n - 1]) + b"".join(bytes(p[::-1]) for p in pixels[i:i + n])
        i += n
    return out
def rows(order):
    return [small[y * 7:(y + 1) * 7] for y in order]
for name, desc, order, mirror in (("TOPDOWN.TGA", 0x20, range(5), False),
                                  ("RTOL.TGA", 0x10, range(4, -1, -1), True)):
    pix = [p for r in rows(order) for p in (r[::-1] if mirror else r)]
    hdr = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, 7, 5, 24, desc)
    open(name, "wb").write(hdr + packets(pix))
Image.frombytes("RGB", (7, 5), bytes(c for p in small for c in p)).save("SMALL.PNG")
PYEOF
convert SRC.PNG -compress RLE TGA:IMRLE.TGA
pngtopnm SRC.PNG | ppmtotga -rgb >NPRLE.TGA 2>/dev/null

# file | options | the copy's descriptor (row order) | picture size
cases=(
  "PILRGB.TGA|/Z|0|301 181"
  "PILRGBA.TGA|/Z|0|301 181"
  "PILMAP.TGA|/Z|0|301 181"
  "PILGREY.TGA|/Z|0|301 181"
  "IMRLE.TGA|/Z|0|301 181"
  "NPRLE.TGA|/Z|0|301 181"
  "TOPDOWN.TGA|/Z|32|7 5"
  "RTOL.TGA|/Z|0|7 5"
  "PILRGB.TGA|/E /Z|0|301 181"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file opts want_desc size <<<"$c"
  read -r w h <<<"$size"
  rm -f FLAT.TGA
  run_dornex --keys="{Shot a.png}EYFLAT{Enter}{Wait 1}{Shot e.png}1{Shot b.png}{Esc}" $opts "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f FLAT.TGA ] || { fail "$c: no FLAT.TGA"; continue; }
  $PY - FLAT.TGA "$w" "$h" "$want_desc" <<'PYEOF' || fail "$c: header or size"
import sys
d = open(sys.argv[1], "rb").read()
w, h, desc = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
want = bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 255, w >> 8, h & 255, h >> 8, 16, desc])
assert d[:18] == want, (d[:18].hex(), want.hex())
assert len(d) == 18 + 2 * w * h, len(d)
assert all(d[i] < 0x80 for i in range(19, len(d), 2)), "a word with its top bit set"
PYEOF
  # A 16-colour screen (/E) shows the picture reduced; the copy holds the
  # file's own colours: it is compared with the source picture there.
  ref=a.png
  [ "$opts" = "/E /Z" ] && ref=SRC.PNG
  for d in pil magick netpbm; do
    out="$($PY "$WRITTEN" match $ref FLAT.TGA c c "$w" "$h" plain "$d" 5)" || fail "$c: $out"
  done
  $PY "$COMPARE" differ a.png e.png >/dev/null || fail "$c: no message after E"
  $PY "$COMPARE" same a.png b.png >/dev/null || fail "$c: the screen changed after E and the next key"
  run_dornex --keys="{Shot f.png}{Esc}" /Z FLAT.TGA
  out="$($PY "$WRITTEN" match f.png FLAT.TGA c c "$w" "$h" plain pil 5)" || fail "$c: DORNEL's view: $out"
done
# The hand-made files against their own pixels, not only the screen.
for f in TOPDOWN.TGA RTOL.TGA; do
  rm -f FLAT.TGA
  run_dornex --keys="EYFLAT{Enter}{Wait 1}{Esc}" /Z "$f"
  $PY - FLAT.TGA SMALL.PNG <<'PYEOF' || fail "$f: the copy is not the picture"
import sys
from PIL import Image
a = list(Image.open(sys.argv[1]).convert("RGB").getdata())
b = list(Image.open(sys.argv[2]).convert("RGB").getdata())
assert [tuple(c >> 3 for c in p) for p in a] == [tuple(c >> 3 for c in p) for p in b]
PYEOF
done
rm -f FLAT.TGA

# After E the viewer works on: E again asks nothing (its copy is made), and
# T writes the picture on the screen.
rm -f PILRGB.TGA.bak FLAT.TGA
cp PILRGB.TGA KEEP.TGA
run_dornex --keys="{Shot a.png}EYFLAT{Enter}{Wait 1}x{Shot c.png}E{Shot d.png}ZY{Wait 2}{Esc}" /Z PILRGB.TGA
[ -f FLAT.TGA ] || fail "chain: no FLAT.TGA"
$PY "$COMPARE" same c.png d.png >/dev/null || fail "chain: E a second time did something"
out="$($PY "$WRITTEN" match a.png PILRGB.PCX c c 301 181 plain pil 8)" || fail "chain: Z after E: $out"
cmp -s PILRGB.TGA KEEP.TGA || fail "chain: the compressed file changed"
rm -f FLAT.TGA PILRGB.PCX

# The file's own name, typed: asked again; then another name is written and
# the compressed file is kept as it was.
run_dornex --keys="EYPILRGB{Enter}{Shot n.png}OTHER{Enter}{Wait 1}{Esc}" /Z PILRGB.TGA
[ "$status" -eq 0 ] || fail "own name: exit status $status"
cmp -s PILRGB.TGA KEEP.TGA || fail "own name: the compressed file was overwritten"
[ -f OTHER.TGA ] || fail "own name, then OTHER: no OTHER.TGA"
rm -f OTHER.TGA

# Escape at the name, and N to the question: nothing written; E then asks again.
run_dornex --keys="EY{Esc}ENEYAGAIN{Enter}{Wait 1}{Esc}" /Z PILRGB.TGA
[ "$status" -eq 0 ] || fail "escape: exit status $status"
ls ./*.TGA | grep -qv -e PILRGB -e PILRGBA -e PILMAP -e PILGREY -e IMRLE -e NPRLE -e TOPDOWN -e RTOL \
  -e PLAIN -e KEEP -e AGAIN && fail "escape: a file was written: $(ls ./*.TGA)"
[ -f AGAIN.TGA ] || fail "E after Escape did not ask again"
rm -f AGAIN.TGA

# E does nothing on an uncompressed Targa or on a GIF: no question, no file.
convert SRC.PNG -colors 256 P256.GIF
for f in PLAIN.TGA P256.GIF; do
  run_dornex --keys="{Shot a.png}E{Wait 1}{Shot e.png}{Esc}" /Z "$f"
  [ -e FLAT.TGA ] && fail "E on $f wrote FLAT.TGA"
  $PY "$COMPARE" same a.png e.png >/dev/null || fail "E on $f changed the screen"
  rm -f FLAT.TGA
done

# A full disk: no copy is left, the run ends normally.
set +e
(trap '' XFSZ; ulimit -f 16; exec "$DORNEX" --host=headless --state=none \
  --keys="EYFLAT{Enter}{Wait 1}{Enter}{Esc}" /Z PILRGB.TGA) >/dev/null 2>&1
status=$?
set -e
[ "$status" -eq 0 ] || fail "full disk: exit status $status"
[ -e FLAT.TGA ] && fail "full disk: FLAT.TGA was left ($(stat -c %s FLAT.TGA) bytes)"

finish
