# Alt F10 on a 16-colour screen without a DAC (640 x 350, /M11; and the EGA
# adapter) puts back the palette registers the picture was shown with: alone
# it changes nothing, after F1 to F6 or V it brings the first picture back.
# The first shot is also checked against the file: each colour index of the
# picture shows as one colour of the EGA's 64. A later run with /C on such a
# screen (left by /R) reads the registers back: Alt F10, F2 and a BMP written
# from it start from the colours on the screen.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"

convert -size 320x200 plasma:fractal -colors 16 +dither X16.GIF

same() { $PY "$COMPARE" same "$1" "$2" >/dev/null || fail "$3"; }
differ() { $PY "$COMPARE" differ "$1" "$2" >/dev/null || fail "$3"; }

# ega_shot SHOT GIF: the picture, centred in 640 x 350 (left margin a
# multiple of 8), shows each index of GIF as one EGA colour, and uses more
# than one colour.
ega_shot() {
  $PY - "$@" <<'PYEOF'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
gif = Image.open(sys.argv[2])
if shot.size != (640, 350):
    sys.exit("shot is %dx%d, not 640x350" % shot.size)
w, h = gif.size
mx, my = (640 - w) // 2 // 8 * 8, (350 - h) // 2
s, g = shot.load(), gif.convert("P").load()
levels = {0, 85, 170, 255}
colour_of = {}
for y in range(h):
    for x in range(w):
        c = s[mx + x, my + y]
        if any(v not in levels for v in c):
            sys.exit("pixel %d,%d is %s, no EGA colour" % (x, y, c))
        if colour_of.setdefault(g[x, y], c) != c:
            sys.exit("index %d shows as %s and %s" % (g[x, y], colour_of[g[x, y]], c))
if len(set(colour_of.values())) < 2:
    sys.exit("one colour only: %s" % colour_of)
print("ok: %d indices, %d colours" % (len(colour_of), len(set(colour_of.values()))))
PYEOF
}

# host options | DOS options
for c in "--adapter=vga|/M11" "--adapter=ega|/M11"; do
  IFS='|' read -r host dos <<<"$c"
  # Alone, Alt F10 leaves the screen as it was.
  run_dornex $host --keys='{Wait 1}{Shot a.png}{Alt+F10}{Wait 1}{Shot b.png}{Esc}' $dos /Z X16.GIF
  if [ "$status" -ne 0 ]; then
    fail "$c: exit status $status: $(cat stderr)"
    continue
  fi
  out="$(ega_shot a.png X16.GIF)" || fail "$c: first shot: $out"
  same a.png b.png "$c: Alt F10 alone recoloured the picture"
  # After palette keys it brings the first colours back.
  for keys in "{F2}{F2}{F3}" "{F5}{F6}{F6}{F1}" "V"; do
    run_dornex $host --keys="{Shot a.png}$keys{Shot f.png}{Alt+F10}{Shot r.png}{Esc}" $dos /Z X16.GIF
    if [ "$status" -ne 0 ]; then
      fail "$c $keys: exit status $status: $(cat stderr)"
      continue
    fi
    differ a.png f.png "$c $keys: nothing changed"
    same a.png r.png "$c $keys then Alt F10: not the first palette"
  done
done

for host in --adapter=vga --adapter=ega; do
  rm -f PICDATA X16.BMP
  run_dornex $host --keys='{Shot a.png}{Esc}' /M11 /R /Z X16.GIF
  [ "$status" -eq 0 ] || fail "$host /R: exit status $status: $(cat stderr)"
  run_dornex $host --keys='{Shot c.png}{Alt+F10}{Shot cr.png}{F2}{Shot cf.png}{Alt+F10}{Shot cr2.png}WYN{Wait 2}{Esc}' /C
  if [ "$status" -ne 0 ]; then
    fail "$host /C: exit status $status: $(cat stderr)"
    continue
  fi
  same a.png c.png "$host /C: the screen is not the /R picture"
  same c.png cr.png "$host /C: Alt F10 alone recoloured the picture"
  differ c.png cf.png "$host /C: F2 changed nothing"
  same c.png cr2.png "$host /C: F2 then Alt F10 is not the picture"
  out="$($PY "$TESTS_DIR/e2e/shot_check.py" rect a.png X16.BMP --planar16)" ||
    fail "$host /C: the BMP written is not the picture on the screen: $out"
done
finish
