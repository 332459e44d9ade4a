# --convert=png: every type DORNEL reads, converted in one batch run, each PNG
# of the picture's own size and equal pixel for pixel to independent decodes
# (netpbm, Pillow, ImageMagick; the known pixels of the hand-built Pictor and
# ColoRIX files; the grey source of the BIF files), indexed for palette
# pictures and RGB for true-colour ones. Then pictures larger than any mode of
# a viewer's board, converted whole to PNG and to PCX, and those that cannot
# be written as they are, said so with status 1.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/png_check.py"
FIX="$TESTS_DIR/e2e/pic_scx_fixtures.py"
eval "$(sed -n '/^make_cut() {/,/^}/p' "$TESTS_DIR/e2e/test_cut.sh")"
eval "$(sed -n '/^to_bif() {/,/^}/p' "$TESTS_DIR/e2e/test_bif.sh")"

plasma() { convert -seed 7 -size "$1" plasma:fractal -depth 8 "${@:2}"; }

# ---- pictures of every type, with their decodes -----------------------------
plasma 301x187 -colors 256 G256.GIF
plasma 300x200 -colors 2 G2.GIF
plasma 203x100 -colors 4 G4.GIF
plasma 333x211 -colors 100 -interlace GIF GI.GIF
cp G256.GIF F.FRA
plasma 321x201 -colors 256 P8.PCX
plasma 321x201 -colors 16 P4.PCX
plasma 321x201 -type TrueColor P24.PCX
plasma 321x201 -colors 256 -compress none BMP3:B8.BMP
plasma 321x201 -colors 16 BMP3:B4.BMP
plasma 321x201 -colors 2 -type palette BMP3:B1.BMP
plasma 321x201 -type TrueColor BMP3:B24.BMP
plasma 321x201 -colors 256 -type palette T8.TIF
plasma 321x201 -colorspace gray -compress lzw TG.TIF
plasma 321x201 -type TrueColor -compress lzw T24.TIF
plasma 321x201 -type TrueColor -compress rle T24P.TIF
$PY - <<'PYEOF'
from PIL import Image
im = Image.open("T24.TIF").convert("RGB")
im.save("A24.TGA")
im.save("A24R.TGA", compression="tga_rle")
im.convert("L").save("AG.TGA")
im.quantize(200).save("AP.TGA")
PYEOF
plasma 101x77 -colors 13 I4.ppm
ppmtoilbm -fixplanes 4 I4.ppm >I4.LBM 2>/dev/null
plasma 257x190 -colors 200 I8.ppm
ppmtoilbm -fixplanes 8 -cmethod byterun1 I8.ppm >I8.LBM 2>/dev/null
corpus="$TESTS_DIR/../../shared/corpus/iff/pbm-js/TEST.LBM"
[ -f "$corpus" ] && cp "$corpus" PB.LBM
plasma 321x201 c.png
make_cut c.png CC 256
convert -size 576x720 plasma:fractal -colorspace gray -ordered-dither o4x4 -monochrome m.pbm
pbmtomacp m.pbm >M.MAC 2>/dev/null
plasma 640x480 -colorspace gray large.pgm
convert -size 320x240 gradient:white-black -colorspace gray -depth 8 small.pgm
to_bif large.pgm LARGE.BIF
to_bif small.pgm SMALL.BIF
kinds=$($PY "$FIX" kinds)
n=0
for kind in $kinds planar_large.pic packed8_large.pic colours256_large.sci colours16_large.scg; do
  n=$((n + 1))
  $PY "$FIX" make "$kind" "k$n.${kind##*.}"
done

# Two decoders where they read the type, one where only one does.
decode() {
  local f="$1" base="${1%.*}"
  case "$f" in
    *.GIF | *.FRA) giftopnm "$f" >"$base.a.pnm"; $PY -c "from PIL import Image; Image.open('$f').convert('RGB').save('$base.b.png')" ;;
    *.PCX) pcxtoppm "$f" >"$base.a.pnm" ;;
    *.BMP) bmptopnm "$f" >"$base.a.pnm"; $PY -c "from PIL import Image; Image.open('$f').convert('RGB').save('$base.b.png')" ;;
    *.TIF) tifftopnm "$f" >"$base.a.pnm"; $PY -c "from PIL import Image; Image.open('$f').convert('RGB').save('$base.b.png')" ;;
    *.TGA) tgatoppm "$f" >"$base.a.pnm"; $PY -c "from PIL import Image; Image.open('$f').convert('RGB').save('$base.b.png')" ;;
    *.LBM) ilbmtoppm "$f" >"$base.a.pnm" ;;
    *.CUT) convert "$f" "$base.a.pnm" ;;
    *.MAC) macptopbm "$f" >"$base.a.pnm" ;;
  esac 2>/dev/null
}

# file, what its PNG must be
cases=(
  "G256.GIF indexed" "G2.GIF indexed" "G4.GIF indexed" "GI.GIF indexed" "F.FRA indexed"
  "P8.PCX indexed" "P4.PCX indexed" "P24.PCX rgb"
  "B8.BMP indexed" "B4.BMP indexed" "B1.BMP indexed" "B24.BMP rgb"
  "T8.TIF indexed" "TG.TIF indexed" "T24.TIF rgb" "T24P.TIF rgb"
  "A24.TGA rgb" "A24R.TGA rgb" "AG.TGA indexed" "AP.TGA indexed"
  "I4.LBM indexed" "I8.LBM indexed" "CC.CUT indexed" "M.MAC indexed"
)
[ -f PB.LBM ] && cases+=("PB.LBM indexed")
files=()
for c in "${cases[@]}"; do files+=("${c%% *}"); done
mkdir out
batch --convert=png --out=out --jobs=2 "${files[@]}" LARGE.BIF SMALL.BIF k*.*
[ "$status" = 0 ] || fail "the batch of every type: status $status: $(grep -v ': written ' stderr)"
for c in "${cases[@]}"; do
  set -- $c
  decode "$1"
  base="${1%.*}"
  refs=("$base.a.pnm")
  [ -f "$base.b.png" ] && refs+=("$base.b.png")
  out="$($PY "$CHECK" same "out/$base.PNG" "$2" "${refs[@]}")" || fail "$1: $out"
  echo "$1: $out"
done
for b in LARGE:large.pgm SMALL:small.pgm; do
  out="$($PY "$CHECK" same "out/${b%%:*}.PNG" indexed "${b##*:}")" || fail "${b%%:*}.BIF: $out"
  echo "${b%%:*}.BIF: $out"
done
n=0
for kind in $kinds planar_large.pic packed8_large.pic colours256_large.sci colours16_large.scg; do
  n=$((n + 1))
  out="$($PY "$FIX" png "$kind" "out/k$n.png")" || fail "$kind: $out"
  echo "$out"
done

# ---- GIFs with local colour maps --------------------------------------------
# Maps whose colours fit the screen's 256 give an indexed PNG of the file's
# colours. More colours than that (1,024 in four maps) are shown by the
# nearest of the screen's, yet the PNG has every pixel's own colour: equal to
# ImageMagick's and Pillow's composition of the images (with the background
# colour of the global map where no image's pixel shows), RGB when the
# picture has more than 256 colours, status 0. "disposals" checks the images
# put back (disposal 3) and filled with the background (disposal 2);
# "hidden" has 512 colours in its maps but 256 in the picture: indexed.
# DORNEL draws plain text blocks, which the tools leave out: in the PNG the
# text has the colours its indices have in the last image's map.
COMPARE="$TESTS_DIR/e2e/compare.py"
for k in locals manylocals overlaps disposals hidden overlapstext; do
  $PY "$COMPARE" make "$k" "$k.gif"
  $PY "$COMPARE" expect "$k.gif" "$k.shown.png"
  $PY "$COMPARE" decoded "$k.gif" im "$k.im.png"
  $PY "$COMPARE" decoded "$k.gif" pillow "$k.pillow.png"
done
convert locals.gif -layers flatten locals.flat.png
mkdir maps
batch --convert=png --out=maps locals.gif
[ "$status" = 0 ] || fail "locals.gif: status $status: $(cat stderr)"
out="$($PY "$CHECK" same maps/locals.png indexed locals.flat.png locals.shown.png)" || fail "locals.gif: $out"
echo "locals.gif: $out"
# file, what its PNG must be
cases=("manylocals rgb" "overlaps rgb" "disposals rgb" "hidden indexed")
for c in "${cases[@]}"; do
  set -- $c
  # The screen cannot show the file's colours: else nothing here is tested.
  $PY "$COMPARE" differ "$1.shown.png" "$1.im.png" >/dev/null ||
    fail "$1.gif: the screen shows every colour of the file"
done
batch --convert=png --out=maps manylocals.gif overlaps.gif disposals.gif hidden.gif overlapstext.gif
[ "$status" = 0 ] || fail "GIFs of many local colours: status $status: $(cat stderr)"
grep -q nearest stderr && fail "GIFs of many local colours: $(cat stderr)"
for c in "${cases[@]}"; do
  set -- $c
  grep -qx "$1.gif: written maps/$1.png" stderr || fail "$1.gif: $(cat stderr)"
  out="$($PY "$CHECK" same "maps/$1.png" "$2" "$1.im.png" "$1.pillow.png")" || fail "$1.gif: $out"
  echo "$1.gif: $out"
done
convert manylocals.gif -layers flatten manylocals.flat.png
out="$($PY "$CHECK" same maps/manylocals.png rgb manylocals.flat.png)" || fail "manylocals.gif: $out"
grep -qx "overlapstext.gif: written maps/overlapstext.png" stderr || fail "overlapstext.gif: $(cat stderr)"
for ref in overlapstext.im.png overlapstext.pillow.png; do
  out="$($PY "$COMPARE" own-text maps/overlapstext.png overlapstext.gif $ref)" || fail "overlapstext.gif: $out"
done
echo "overlapstext.gif: $out"

# ---- larger than any mode of a viewer's board ----------------------------
$PY - <<'PYEOF'
import random
from PIL import Image
random.seed(5)
im = Image.new("P", (4000, 3000))
im.putpalette([random.randrange(256) for _ in range(768)])
px = im.load()
for y in range(0, 3000, 5):
    for x in range(0, 4000, 3):
        px[x, y] = (x // 16 + y // 16 + x * y) % 256
im.save("HUGE.GIF")
im.convert("L").save("HUGEGREY.TIF")
im.crop((0, 0, 1600, 1200)).save("UXGA.GIF")
PYEOF
mkdir big
batch --convert=png --out=big HUGE.GIF HUGEGREY.TIF UXGA.GIF
[ "$status" = 0 ] || fail "large pictures to PNG: status $status: $(cat stderr)"
giftopnm HUGE.GIF >huge.pnm 2>/dev/null
giftopnm UXGA.GIF >uxga.pnm 2>/dev/null
tifftopnm HUGEGREY.TIF >hugegrey.pnm 2>/dev/null
for c in "HUGE huge.pnm" "HUGEGREY hugegrey.pnm" "UXGA uxga.pnm"; do
  set -- $c
  out="$($PY "$CHECK" same "big/$1.PNG" indexed "$2")" || fail "$1 to PNG: $out"
  echo "$1 to PNG: $out"
done
batch --convert=pcx --out=big HUGE.GIF
[ "$status" = 0 ] || fail "4000 x 3000 to PCX: status $status: $(cat stderr)"
pcxtoppm big/HUGE.PCX >huge.pcx.pnm 2>/dev/null
out="$($PY "$CHECK" same huge.pcx.pnm rgb huge.pnm)" || fail "4000 x 3000 to PCX: $out"
echo "HUGE to PCX: $out"

# True colour wider than a row buffer of 4 KB held (1365 pixels of 3 bytes)
# and larger than the largest 24-bit mode, so shown in 256 colours: the PNG
# holds the file's own samples all the same (two decoders agree), and the PCX
# holds the whole picture in the 256 colours of the screen. Wider than the
# widest mode of the batch's board: given a board of its own, whole as well.
$PY - <<'PYEOF'
from PIL import Image
w, h = 4000, 3000
fractal = Image.effect_mandelbrot((w, h), (-2, -1.2, 1, 1.2), 100)
ramp = Image.linear_gradient("L").resize((w, h))
im = Image.merge("RGB", (fractal, ramp, ramp.transpose(Image.Transpose.FLIP_LEFT_RIGHT)))
im.save("RGB4K.TIF")
im.resize((1600, 1200)).save("WIDE24.BMP")
im.resize((1500, 900)).save("WIDEP24.PCX")
im.resize((5000, 40)).save("OVER.TIF")
for name in ("RGB4K.TIF", "WIDE24.BMP", "WIDEP24.PCX", "OVER.TIF"):
    Image.open(name).convert("RGB").save(name.replace(".", "_") + ".b.png")
PYEOF
mkdir wide
batch --convert=png --out=wide RGB4K.TIF WIDE24.BMP WIDEP24.PCX
[ "$status" = 0 ] || fail "wide true colour to PNG: status $status: $(cat stderr)"
for f in RGB4K.TIF WIDE24.BMP WIDEP24.PCX; do
  convert "$f" "${f/./_}.a.ppm"
  out="$($PY "$CHECK" same "wide/${f%.*}.PNG" rgb "${f/./_}.a.ppm" "${f/./_}.b.png")" || fail "$f to PNG: $out"
  echo "$f to PNG: $out"
done
rm wide/*
batch --convert=pcx --out=wide RGB4K.TIF WIDE24.BMP
[ "$status" = 0 ] || fail "wide true colour to PCX: status $status: $(cat stderr)"
for f in RGB4K.TIF WIDE24.BMP; do
  pcxtoppm "wide/${f%.*}.PCX" >"${f/./_}.pcx.ppm" 2>/dev/null
  [ "$($PY -c "from PIL import Image; print(len(Image.open('wide/${f%.*}.PCX').getpalette()) // 3)")" = 256 ] ||
    fail "$f to PCX: not a 256-colour PCX"
  out="$($PY "$CHECK" near "${f/./_}.pcx.ppm" "${f/./_}.b.png" 12)" || fail "$f to PCX: $out"
  echo "$f to PCX: $out"
done
batch --convert=png --out=wide OVER.TIF
[ "$status" = 0 ] || fail "OVER.TIF: status $status: $(cat stderr)"
convert OVER.TIF OVER_TIF.a.ppm
out="$($PY "$CHECK" same wide/OVER.PNG rgb OVER_TIF.a.ppm OVER_TIF.b.png)" || fail "OVER.TIF to PNG: $out"
echo "OVER.TIF to PNG: $out"

finish
