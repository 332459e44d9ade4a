# The peer BMP and TIFF files of ../shared/corpus (bmpsuite, image-rs,
# libtiff's pictures, Pillow's), referenced by path: none crashes or hangs.
# Each file's header says what DORNEL should do with it (picture_facts.py):
# a variant it reads must show what the file's reference PNG shows (or, with
# no reference beside it, what an independent decoder shows); a variant it
# does not read must end with a clean result (exit status 1, the message on
# the text screen); so must a damaged file whose data runs past the picture. Prints a table: file, exit status, verdict, and for every file not
# compared, why.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/picture_compare.py"
FACTS="$TESTS_DIR/e2e/picture_facts.py"
CORPUS="${DORNEL_CORPUS:-$TESTS_DIR/../../shared/corpus}"
[ -d "$CORPUS/bmp" ] || { echo "no corpus at $CORPUS: skipped"; finish; exit 0; }
SUITE="$CORPUS/bmp/bmpsuite"

# Reasons for files whose reference is not what a viewer of this kind can
# match, by base name. Each is still run: it must show a picture (exit 0).
declare -A not_compared=(
  [pal8badindex]="pixels index past the colour table: the reference paints them black, DORNEL shows palette entries the file leaves unset"
  [minisblack-2c-8b-alpha]="grey and alpha stored plane after plane: Pillow and netpbm refuse it, and ImageMagick's PPM and PGM output disagree with its own pixel listing (13,0 is listed grey 33, written 44); DORNEL shows the stored grey"
)
# bmpsuite pictures whose reference is another file's: the RLE bitmaps show
# the uncompressed ones' picture (ImageMagick reads pal4rle's colours
# differently); rgb16faketrns's reference shows its stray alpha bit as
# transparency, which no reader of this kind has, so it is compared with
# the independent decoders, which ignore that bit as DORNEL does.
declare -A same_as=([pal4rle]=pal4 [pal8rle]=pal8 [rgb16faketrns]=)

# Damaged on purpose: bmpsuite's b/ files and image-rs's "lenient" ones;
# bmpsuite's q/ files may be shown or refused, and when shown may have no
# independent decode either.
damaged() { [[ "$1" == */b/* || "$1" == */lenient/* ]]; }
questionable() { [[ "$1" == */q/* ]] || damaged "$1"; }

# The reference picture of a file, or nothing when there is none.
reference() {
  local f="$1" name="$2"
  # bmpsuite's "-0" pictures fill what RLE leaves undrawn with colour 0, as
  # the screen under the picture is; image-rs holds copies of those files.
  if [ -f "$SUITE/html/$name-0.png" ]; then echo "$SUITE/html/$name-0.png"; return; fi
  if [[ "$f" == */bmpsuite/* && -v same_as[$name] ]]; then
    if [ -n "${same_as[$name]}" ]; then echo "$SUITE/html/${same_as[$name]}.png"; fi
    return 0
  fi
  case "$f" in
    */bmpsuite/*) if [ -f "$SUITE/html/$name.png" ]; then echo "$SUITE/html/$name.png"; fi ;;
    */bmp/image-rs/*) local r="$CORPUS/bmp/image-rs/reference/images/$(basename "$f").png"
      if [ -f "$r" ]; then echo "$r"; fi ;;
    # hpredict's reference leaves its faint premultiplied pixels out, where
    # Pillow (libtiff) keeps them: it is compared with Pillow's decode.
    */tiff/image-rs/*hpredict*) ;;
    */tiff/image-rs/*) local r="$CORPUS/tiff/image-rs/reference/testsuite/$(basename "$f").png"
      if [ -f "$r" ]; then echo "$r"; fi ;;
  esac
  return 0
}

# Without a reference PNG the file is decoded independently: BMPs by
# ImageMagick (Pillow 9.4 draws RLE4 bitmaps wrongly), TIFFs by Pillow
# (ImageMagick inverts 2- and 4-bit min-is-white files and reads some 4-bit
# colour maps differently); the other one when the first refuses the file.
imagemagick() { convert "$1[0]" -auto-orient ppm:- 2>/dev/null; }
pillow() {
  $PY -c 'import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.convert("RGBA" if "A" in im.mode else "RGB").save(sys.stdout.buffer, "PNG")' "$1" 2>/dev/null
}
# 16-bit grey TIFFs go to netpbm: Pillow cuts their samples at 255 rather
# than scaling them.
netpbm_16bit_grey() {
  $PY -c 'import sys
from PIL import Image
try:
    sys.exit(0 if Image.open(sys.argv[1]).mode.startswith("I;16") else 1)
except Exception:
    sys.exit(1)' "$1" && tifftopnm "$1" 2>/dev/null | pamdepth 255
}
independent() {
  case "$1" in
    *.bmp|*.BMP) imagemagick "$1" || pillow "$1" ;;
    *) netpbm_16bit_grey "$1" || pillow "$1" || imagemagick "$1" ;;
  esac
}

# Bits per pixel of the file's colours: true colour is shown in a hi-colour
# mode, 5 bits a component.
true_colour() { $PY - "$1" <<'PYEOF'
import struct, sys
from PIL import Image
try:
    im = Image.open(sys.argv[1])
    print("yes" if im.mode in ("RGB", "RGBA", "RGBX", "BGR;15", "BGR;16") and "P" not in im.mode else "no")
except Exception:
    # BMP headers Pillow does not read: 16 bits a pixel or more is true colour.
    d = open(sys.argv[1], "rb").read(30)
    bmp_bits = struct.unpack_from("<H", d, 28)[0] if d[:2] == b"BM" and len(d) >= 30 else 0
    print("yes" if bmp_bits >= 16 else "no")
PYEOF
}

# A BMP whose pixels carry an alpha mask (a header of 56 bytes or more, or
# the alpha bit-field compression): references blank the wholly transparent
# pixels, whose stored colour DORNEL shows, having no transparency.
bmp_alpha() {
  $PY -c 'import struct, sys
d = open(sys.argv[1], "rb").read()
size = struct.unpack_from("<I", d, 14)[0] if len(d) >= 18 else 0
comp = struct.unpack_from("<I", d, 30)[0] if size >= 40 and len(d) >= 34 else 0
alpha = struct.unpack_from("<I", d, 66)[0] if (size >= 56 or comp == 6) and len(d) >= 70 else 0
print("yes" if alpha else "no")' "$1"
}

associated_alpha() {
  $PY -c 'import sys
from PIL import Image
try:
    print("yes" if Image.open(sys.argv[1]).tag_v2.get(338) == (1,) else "no")
except Exception:
    print("no")' "$1"
}

printf '%-44s %6s  %s\n' FILE STATUS RESULT
files=$(find "$CORPUS/bmp" "$CORPUS/tiff" -type f \( -iname '*.bmp' -o -iname '*.tif' -o -iname '*.tiff' \) | sort)
# DORNEL_CORPUS_ONLY=text runs the files whose path holds the text.
[ -n "${DORNEL_CORPUS_ONLY:-}" ] && files=$(printf "%s\n" $files | grep -- "$DORNEL_CORPUS_ONLY")
for f in $files; do
  rel="${f#$CORPUS/}"
  base="$(basename "$f")"
  name="${base%.*}"
  ext=bmp
  case "$base" in *.tif|*.tiff|*.TIF|*.TIFF) ext=tif ;; esac
  cp "$f" "x.$ext"
  rm -f x.png x.txt expected.img; : >expected.img
  facts="$($PY "$FACTS" "$f")"
  set +e
  timeout 60 "$DORNEX" --host=headless --state=none --text=x.txt --keys='{Wait 60}{Shot x.png}{Esc}' "x.$ext" /Z \
    >/dev/null 2>&1
  st=$?
  set -e
  if [ "$st" -ge 124 ]; then
    verdict="CRASH OR HANG"
    fail "$rel: exit status $st"
  elif [ "$facts" != shown ]; then
    verdict="not compared, ${facts}"
    [ "$st" -eq 1 ] || { verdict="SHOULD END WITH A RESULT ($facts)"; fail "$rel: exit status $st"; }
  elif [ "$st" -eq 1 ] && damaged "$rel"; then
    verdict="damaged, ended with a clean result: $(grep -v '^ *$' x.txt | tail -n 1 | sed 's/ *$//')"
  elif [ "$st" -ne 0 ] || [ ! -s x.png ]; then
    verdict="NOT SHOWN: $(grep -v '^ *$' x.txt 2>/dev/null | tail -n 1)"
    fail "$rel: exit status $st"
  elif [ -n "${not_compared[$name]:-}" ]; then
    verdict="shown, not compared: ${not_compared[$name]}"
  else
    ref="$(reference "$f" "$name")"
    tol=4
    [ "$(true_colour "$f")" = yes ] && tol=8
    # TIFF samples with associated (premultiplied) alpha hold the picture as
    # drawn over black, which is what DORNEL shows.
    over=
    [ "$(associated_alpha "$f")" = yes ] && over=--over-black
    [ "$ext" = bmp ] && [ "$(bmp_alpha "$f")" = yes ] && over=--opaque
    if [ -z "$ref" ] && ! independent "$f" >expected.img; then
      verdict="shown, not compared: neither ImageMagick nor Pillow decodes it"
      questionable "$rel" || fail "$rel: no independent decode"
    elif out="$($PY "$COMPARE" check x.png "${ref:--}" --tol $tol $over <expected.img 2>&1)"; then
      verdict="compared with ${ref:+the reference}${ref:-an independent decode}: $out"
    else
      verdict="DIFFERS from ${ref:-the independent decode}: $out"
      fail "$rel: $out"
    fi
  fi
  printf '%-44s %6s  %s\n' "$rel" "$st" "$verdict"
done

finish
