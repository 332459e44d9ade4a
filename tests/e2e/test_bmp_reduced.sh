# True-colour BMPs on palette displays (no hi-colour mode: --vesa=none; 16
# colours: /E) go through the same colour reduction as the other
# true-colour pictures: a BMP shows exactly the screen the same picture
# gives as a 24-bit PCX (and as a 24-bit Targa), in 256 and in 16 colours.
# 16-bit BMPs (5-5-5, and 5-6-5 through bit fields) show as the 24-bit BMP
# of the same picture does: as wide as the picture, in its colours.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
SUITE="${DORNEL_CORPUS:-$TESTS_DIR/../../shared/corpus}/bmp/bmpsuite/g"

$PY - <<'PYEOF'
from PIL import Image
w, h = 301, 181
im = Image.new("RGB", (w, h))
im.putdata([((x * 255) // (w - 1), (y * 255) // (h - 1), ((x + 2 * y) * 5) % 256)
            for y in range(h) for x in range(w)])
im.save("rgb.png")
im.save("PIL24.BMP")
im.save("PIL24.PCX")
im.save("PIL24.TGA")
PYEOF
convert rgb.png -type TrueColor BMP3:IM24.BMP
convert rgb.png -type TrueColorAlpha -alpha on BMP3:IM32.BMP

# same SHOT OTHER LABEL: the two screenshots are equal.
same() {
  $PY - "$1" "$2" <<'PYEOF' || fail "$3"
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
if a.size != b.size:
    sys.exit("screens %s and %s" % (a.size, b.size))
bad = sum(1 for p, q in zip(a.getdata(), b.getdata()) if p != q)
if bad:
    print("%d pixels differ" % bad)
    sys.exit(1)
PYEOF
}

# shot FILE OPTIONS...: a screenshot of FILE shown alone, as FILE.OPTIONS.png.
shot() {
  local f="$1"; shift
  local out="$f$(echo "$*" | tr -d ' /=-').png"
  rm -f "$out"
  run_dornex --keys="{Shot $out}{Esc}" "$@" /Z "$f"
  [ "$status" -eq 0 ] && [ -e "$out" ] || fail "$f $*: exit status $status, no screen"
  echo "$out"
}

for opts in "--vesa=none" "--vesa=none /E" "/E"; do
  # The options before /Z: host options first.
  ref="$(shot PIL24.PCX $opts)"
  for f in PIL24.BMP IM24.BMP IM32.BMP PIL24.TGA; do
    same "$ref" "$(shot $f $opts)" "$f with $opts is not shown as the same picture as a 24-bit PCX"
  done
done

# The 16-bit bitmaps of the suite: on a 16-colour display as the suite's
# 24-bit bitmap of the picture; on every palette display as a 24-bit PCX
# of their own colours (Pillow's decode).
if [ -d "$SUITE" ]; then
  cp "$SUITE/rgb24.bmp" RGB24.BMP
  cp "$SUITE/rgb16.bmp" RGB16.BMP
  cp "$SUITE/rgb16-565.bmp" RGB565.BMP
  for f in RGB16 RGB565; do
    $PY -c "from PIL import Image; Image.open('$f.BMP').convert('RGB').save('$f.PCX')"
  done
  for opts in "/E" "--vesa=none /E"; do
    ref="$(shot RGB24.BMP $opts)"
    for f in RGB16.BMP RGB565.BMP; do
      same "$ref" "$(shot $f $opts)" "$f with $opts is not shown as its 24-bit BMP"
    done
  done
  for opts in "/E" "--vesa=none /E" "--vesa=none"; do
    for f in RGB16 RGB565; do
      same "$(shot $f.PCX $opts)" "$(shot $f.BMP $opts)" "$f.BMP with $opts is not shown as its colours in a PCX"
    done
  done
else
  echo "no corpus at $SUITE: its 16-bit bitmaps skipped"
fi
finish
