# Batch conversion of true-colour pictures whose rows are longer than the
# viewer's row buffer of 32760 bytes (10920 pixels of 24 bits, 8190 of 32,
# 5460 of 16-bit RGB samples): a batch run holds rows of the widest picture,
# 32767 pixels of 16-bit RGBA samples, so each is converted whole, to PNG
# (equal to independent decodes) and to PCX (in the 256 colours of its
# screen, read back whole; the widest also to the true-colour writers).
# The 256-colour rows of the widest width (32767 bytes, more than the
# viewer's buffer) are converted whole too. Each picture is a few rows tall.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/png_check.py"

# One smooth source picture 12000 wide; the other widths are made from it.
$PY - <<'PYEOF'
from PIL import Image
w, h = 12000, 24
fractal = Image.effect_mandelbrot((w, h), (-2, -0.3, 1, 0.3), 100)
ramp = Image.linear_gradient("L").resize((w, h))
rgb = Image.merge("RGB", (fractal, ramp, ramp.transpose(Image.Transpose.FLIP_LEFT_RIGHT)))
rgb.save("src.png")
rgb.resize((6000, h)).save("src6k.png")
rgb.save("B24.BMP")
rgb.resize((9000, h)).convert("RGBA").save("B32.BMP")
rgb.save("TLZW.TIF", compression="tiff_lzw")
rgb.convert("LA").resize((20000, h)).save("TGA8.TIF")
rgb.save("P24.PCX")
rgb.resize((9000, h)).convert("RGBA").save("A32.TGA")
rgb.resize((9000, h)).convert("RGBA").save("A32R.TGA", compression="tga_rle")
rgb.resize((32767, 8)).save("MAX24.BMP")
# 256-colour rows of the widest width, one byte a pixel: GIF, PCX and a
# BMP packed in RLE8 runs (each row runs of up to 255 pixels, then the row's
# end; the bitmap's end after the last).
pal = rgb.resize((32767, 8)).quantize(256)
pal.save("MAX8.GIF")
pal.save("MAXP.PCX")
import struct
w, h = pal.size
px = pal.tobytes()
rle = bytearray()
for y in range(h - 1, -1, -1):
    row = px[y * w:(y + 1) * w]
    x = 0
    while x < w:
        n = 1
        while x + n < w and n < 255 and row[x + n] == row[x]:
            n += 1
        rle += bytes([n, row[x]])
        x += n
    rle += b"\0\0"
rle[-2:] = b"\0\1"
colours = pal.getpalette()[:768]
table = b"".join(bytes([colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0]) for i in range(256))
offset = 14 + 40 + len(table)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(rle), 2835, 2835, 256, 0)
open("MAX8R.BMP", "wb").write(b"BM" + struct.pack("<IHHI", offset + len(rle), 0, 0, offset) + info + table + rle)
# 16-bit grey as Pillow writes it; the reference is the high byte of each
# sample as Pillow reads them.
grey = rgb.convert("L").resize((20000, h))
wide = Image.frombytes("I;16", grey.size, bytes(b for v in grey.tobytes() for b in (v ^ 0x5A, v)))
wide.save("TG16.TIF")
Image.frombytes("L", wide.size, Image.open("TG16.TIF").tobytes()[1::2]).save("TG16.TIF.pil.png")
PYEOF
convert src.png -interlace plane -compress none TPL.TIF
convert src6k.png -depth 16 -compress none T16.TIF
convert src6k.png -depth 16 -compress lzw T16L.TIF
convert src6k.png -depth 16 -interlace plane -compress none T16PL.TIF
$PY -c "from PIL import Image; Image.open('src.png').save('src.ppm')"
ppmtoilbm -ham8 src.ppm >HAM8.LBM 2>/dev/null

# file|kind of PNG|decoders (im: ImageMagick, pil: Pillow, ilbm: netpbm's
# ilbmtoppm, near within 2 for HAM's widened 6-bit values). ImageMagick
# leaves bottom-up Targa upside down and reads at most 16384 pixels a row:
# those are checked against Pillow alone (16-bit grey against the high
# bytes of Pillow's samples, made above).
cases=(
  "B24.BMP|rgb|im pil"
  "B32.BMP|rgb|im pil"
  "TLZW.TIF|rgb|im pil"
  "TPL.TIF|rgb|im pil"
  "T16.TIF|rgb|im pil"
  "T16L.TIF|rgb|im pil"
  "T16PL.TIF|rgb|im"
  "TGA8.TIF|indexed|pil"
  "TG16.TIF|indexed|"
  "P24.PCX|rgb|im pil"
  "A32.TGA|rgb|pil"
  "A32R.TGA|rgb|pil"
  "MAX24.BMP|rgb|pil"
  "MAX8.GIF|indexed|pil"
  "MAXP.PCX|indexed|pil"
  "MAX8R.BMP|indexed|pil"
  "HAM8.LBM|rgb|ilbm"
)
files=()
for c in "${cases[@]}"; do files+=("${c%%|*}"); done
mkdir png
batch --convert=png --out=png --jobs=2 "${files[@]}"
[ "$status" = 0 ] || fail "wide true colour to PNG: status $status: $(cat stderr)"
for c in "${cases[@]}"; do
  IFS='|' read -r f kind decoders <<<"$c"
  expected=()
  for d in $decoders; do
    case $d in
      im) convert "$f" -alpha off -depth 8 "$f.im.ppm" && expected+=("$f.im.ppm") ;;
      pil) $PY -c "from PIL import Image; Image.open('$f').convert('RGB').save('$f.pil.png')" && expected+=("$f.pil.png") ;;
      ilbm) ilbmtoppm "$f" >"$f.ppm" 2>/dev/null ;;
    esac
  done
  [ "$f" = TG16.TIF ] && expected+=("$f.pil.png")
  if [ "$decoders" = ilbm ]; then
    out="$($PY "$CHECK" near "png/${f%.*}.PNG" "$f.ppm" 2)" || fail "$f to PNG: $out"
  else
    out="$($PY "$CHECK" same "png/${f%.*}.PNG" "$kind" "${expected[@]}")" || fail "$f to PNG: $out"
  fi
  echo "$f to PNG: $out"
done

# To PCX, from the screen: a 256-colour screen of the picture's size holds
# it whole, close to the source in every band of columns. netpbm reads a
# PCX line of at most 32767 bytes; the 32767-wide one (32768 bytes a line)
# is read back by Pillow.
mkdir pcx
batch --convert=pcx --out=pcx --jobs=2 B24.BMP TPL.TIF T16.TIF A32.TGA MAX24.BMP
[ "$status" = 0 ] || fail "wide true colour to PCX: status $status: $(cat stderr)"
for f in B24.BMP TPL.TIF T16.TIF A32.TGA MAX24.BMP; do
  pcx="pcx/${f%.*}.PCX"
  if [ "$f" = MAX24.BMP ]; then
    $PY -c "from PIL import Image; Image.open('$pcx').convert('RGB').save('$f.pcx.png')"
  else
    pcxtoppm "$pcx" >"$f.pcx.png" 2>/dev/null
  fi
  $PY -c "from PIL import Image; Image.open('$f').convert('RGB').save('$f.ref.png')"
  out="$($PY "$CHECK" near "$f.pcx.png" "$f.ref.png" 12)" || fail "$f to PCX: $out"
  echo "$f to PCX: $out"
done

# The writers that work a true-colour row of the screen (24-bit TIFF, Targa
# plain and packed, 24-bit PCX): a row of the widest screen (98301 bytes) is
# longer than a 16-bit count, and is written whole all the same.
for f in tif:24 tga tga:rle pcx:24; do
  d="max_${f/:/_}"
  mkdir "$d"
  batch --convert="$f" --out="$d" MAX24.BMP
  [ "$status" = 0 ] || fail "MAX24.BMP to $f: status $status: $(cat stderr)"
  out="$($PY "$CHECK" near "$d/$(ls "$d")" MAX24.BMP.ref.png 12)" || fail "MAX24.BMP to $f: $out"
  echo "MAX24.BMP to $f: $out"
done

finish
