# Batch conversion from the shell: a folder of mixed files, some damaged.
# The good ones are written and read back identically by an independent
# decoder, the damaged ones reported, the status non-zero, nothing replaced
# without --force; several runs at a time give the same files.
source "$(dirname "$0")/lib.sh"

mkdir in out
convert -size 320x200 plasma:fractal -colors 256 in/one.gif
convert -size 200x120 gradient:red-blue -colors 64 in/TWO.GIF
convert -size 100x80 xc:green -fill yellow -draw "circle 50,40 50,5" "in/a long name.gif"
printf 'GIF89a\x10\x00' >in/cut.gif
printf 'not a picture' >in/text.gif
good=("in/one.gif" "in/TWO.GIF" "in/a long name.gif")

# same_picture A B: identical pixels by ImageMagick.
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

set +e
"$DORNEX" --convert=bmp --out=out in/* >stdout 2>stderr
status=$?
set -e
[ "$status" = 1 ] || fail "a damaged file makes the status 1 (got $status)"
for f in "${good[@]}"; do
  name=$(basename "$f")
  stem=${name%.*}
  ext=bmp
  [ "${name##*.}" = GIF ] && ext=BMP
  grep -qF "$f: written out/$stem.$ext" stderr || fail "progress line for $f"
  same_picture "out/$stem.$ext" "$f" || fail "$f as BMP differs from the GIF"
done
grep -q "in/cut.gif: failed" stderr || fail "the cut file is reported"
grep -q "in/text.gif: failed" stderr || fail "the text file is reported"
[ "$(ls out | wc -l)" = 3 ] || fail "only the good files are written: $(ls out)"
[ -z "$(ls -A out | grep '^\.')" ] && [ -z "$(ls -A in | grep '^\.')" ] || fail "no staging folder is left"

# An existing file is not replaced without --force.
cp in/TWO.GIF out/one.bmp
set +e
"$DORNEX" --convert=bmp --out=out in/one.gif 2>stderr
status=$?
set -e
[ "$status" = 1 ] || fail "an existing output fails the file"
grep -q "exists (--force replaces it)" stderr || fail "says why"
cmp -s in/TWO.GIF out/one.bmp || fail "the existing file is kept"
"$DORNEX" --convert=bmp:rle --out=out --force in/one.gif 2>stderr || fail "--force: status 0"
same_picture out/one.bmp in/one.gif || fail "--force replaced it with the RLE8 BMP"

# Beside each file by default, and four files two at a time.
mkdir jobs
cp "${good[@]}" jobs/
cp in/one.gif jobs/three.gif
"$DORNEX" --convert=gif:interlaced --jobs=2 jobs/*.gif jobs/*.GIF 2>stderr && fail "the GIFs exist already: status 1"
"$DORNEX" --convert=bmp --jobs=2 jobs/*.gif jobs/*.GIF 2>stderr || fail "--jobs=2: status 0 ($(cat stderr))"
[ "$(grep -c ': written ' stderr)" = 4 ] || fail "four progress lines"
for f in jobs/*.gif jobs/*.GIF; do
  out=$(ls "${f%.*}".[bB][mM][pP])
  same_picture "$out" "$f" || fail "$f converted with --jobs=2"
done

# The PCX, TIFF and Targa forms, read back by Pillow: identical, or within
# the 5 bits a component that a 16-bit Targa keeps.
for case in pcx:0 pcx:24:0 tif:0 tif:24:0 tga:0 tga:rle:0 tga:16:7 tga:16rle:7; do
  format=${case%:*}
  rm -rf forms && mkdir forms
  "$DORNEX" --convert="$format" --out=forms in/one.gif 2>stderr || fail "$format: status 0 ($(cat stderr))"
  out=$(ls forms)
  /usr/bin/python3 - "forms/$out" in/one.gif "${case##*:}" <<'PY' || fail "$format written from one.gif"
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
assert a.size == b.size, (a.size, b.size)
worst = max(abs(p - q) for u, v in zip(a.getdata(), b.getdata()) for p, q in zip(u, v))
assert worst <= int(sys.argv[3]), worst
PY
done

# Host option errors.
set +e
"$DORNEX" --convert=jpeg in/one.gif 2>stderr
[ $? = 2 ] || fail "an unknown format is a bad host option"
grep -q "is not one of" stderr || fail "the formats are listed"
"$DORNEX" --convert=bmp 2>stderr
[ $? = 1 ] || fail "no files: status 1"
set -e
finish
