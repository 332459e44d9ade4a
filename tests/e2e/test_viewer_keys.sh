# The viewer commands as a user uses them, driven by key scripts: the help
# box, B and V, F1 to F10 and Alt F10, scrolling a tall picture, A with
# Escape and with Enter, Alt X with N and Y, the F overlay and Alt F.
# Shots are taken at the viewer's waits and compared with each other or with
# an independent decode of the file.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"

convert -size 320x200 plasma:fractal -colors 256 p256.gif
convert -size 320x200 plasma:fractal -colors 16 p16.gif
convert -size 600x900 plasma:fractal -colors 256 tall.gif
# The overlay keeps the palette on the screen and maps to it: a piece of the
# picture itself has its colours there exactly.
convert p256.gif -crop 80x40+30+20 +repage SMALL.GIF

same() { $PY "$COMPARE" same "$1" "$2" >/dev/null || fail "$3"; }
differ() { $PY "$COMPARE" differ "$1" "$2" >/dev/null || fail "$3"; }

# pixels MODE A.png B.png: how B relates to A pixel by pixel.
#   complement N: every pixel is A or A's 6-bit complement, at most N colours
#                 changed, at least one
#   channel C up|down: only component C changed, all the same way, some did
pixels() {
  $PY - "$@" <<'PYEOF'
import sys
from PIL import Image
mode, a_path, b_path = sys.argv[1], sys.argv[2], sys.argv[3]
a = list(Image.open(a_path).convert("RGB").getdata())
b = list(Image.open(b_path).convert("RGB").getdata())
def widen(v):
    return (v << 2) | (v >> 4)
if mode == "complement":
    limit = int(sys.argv[4])
    changed = set()
    for p, q in zip(a, b):
        if p == q:
            continue
        want = tuple(widen(63 - (c >> 2)) for c in p)
        if q != want:
            sys.exit("pixel %s became %s, not its complement %s" % (p, q, want))
        changed.add(p)
    if not 1 <= len(changed) <= limit:
        sys.exit("%d colours changed, expected 1 to %d" % (len(changed), limit))
    print("ok: %d colours complemented" % len(changed))
elif mode == "channel":
    channel, way = int(sys.argv[4]), sys.argv[5]
    moved = 0
    for p, q in zip(a, b):
        for k in range(3):
            if k != channel and p[k] != q[k]:
                sys.exit("component %d of %s changed to %s" % (k, p, q))
        if p[channel] != q[channel]:
            moved += 1
            if (q[channel] > p[channel]) != (way == "up"):
                sys.exit("component %d of %s went the wrong way: %s" % (channel, p, q))
    if not moved:
        sys.exit("nothing changed")
    print("ok: %d pixels" % moved)
PYEOF
}

# ---- Help box: drawn, then removed leaving the picture unchanged. A command
# key pressed in the box is carried out (V here).
run_dornex --keys='{Shot a.png}/{Shot h.png}{Enter}{Shot c.png}?{Shot h2.png}{Esc}{Shot c2.png}/V{Shot hv.png}V{Shot hvv.png}{Esc}' /Z p256.gif
[ "$status" -eq 0 ] || fail "help: exit status $status"
differ a.png h.png "help: / drew no box"
same a.png c.png "help: Enter did not restore the picture"
same h.png h2.png "help: ? shows another box than /"
same a.png c2.png "help: Escape in the box did not restore the picture (or ended the viewer)"
out="$(pixels complement a.png hv.png 16)" || fail "help: V pressed in the box: $out"
same a.png hvv.png "help: V twice is not the picture"
# The box starts at the top left.
$PY - a.png h.png <<'PYEOF' || fail "help: the box is not at the top left"
import sys
from PIL import Image
a, h = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
if a.crop((0, 0, 40, 40)).tobytes() == h.crop((0, 0, 40, 40)).tobytes():
    sys.exit("top-left corner unchanged")
PYEOF

# ---- B: 256 colours turn grey in the picture's rectangle; in a /E 16-colour
# run B does nothing.
run_dornex --keys='{Shot a.png}B{Shot b.png}{Esc}' /Z p256.gif
[ "$status" -eq 0 ] || fail "B: exit status $status"
differ a.png b.png "B: nothing changed"
out="$($PY "$COMPARE" check b.png p256.gif --grey)" || fail "B: $out"
run_dornex --keys='{Shot a.png}B{Shot b.png}{Esc}' /E /Z p16.gif
[ "$status" -eq 0 ] || fail "B /E: exit status $status"
same a.png b.png "B in a 16-colour mode changed the screen"

# ---- V: the first 16 colours complemented (256 colours); in a /E run the
# 16 colours are all there is; V twice is the picture again.
for c in "|256|16" "/E|16|16"; do
  IFS='|' read -r opt file limit <<<"$c"
  run_dornex --keys='{Shot a.png}V{Shot v.png}V{Shot w.png}{Esc}' $opt /Z "p$file.gif"
  [ "$status" -eq 0 ] || fail "V $opt: exit status $status"
  out="$(pixels complement a.png v.png "$limit")" || fail "V $opt: $out"
  echo "V $opt: $out"
  same a.png w.png "V $opt: V twice is not the picture"
done

# ---- F1 to F10 change the palette; Alt F10 restores it exactly.
# key, component (0 red, 1 green, 2 blue), direction
cases=("F1 0 down" "F2 0 up" "F3 1 down" "F4 1 up" "F5 2 down" "F6 2 up")
for c in "${cases[@]}"; do
  set -- $c
  run_dornex --keys="{Shot a.png}{$1}{$1}{Shot f.png}{Alt+F10}{Shot r.png}{Esc}" /Z p256.gif
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  out="$(pixels channel a.png f.png "$2" "$3")" || fail "$1: $out"
  same a.png r.png "$1 then Alt F10: the palette is not the original"
done
run_dornex --keys='{Shot a.png}{F7}{F8}{F9}{F10}{F10}{F1}{F4}{Shot f.png}{Alt+F10}{Shot r.png}{Esc}' /Z p256.gif
differ a.png f.png "F7 to F10: nothing changed"
same a.png r.png "F7 to F10 then Alt F10: the palette is not the original"

# ---- Scrolling a 600 x 900 picture in 640 x 480: Up 1 row, PgUp 10, Down
# and PgDn back, never below 0 nor beyond 900 - 480 = 420. Rows from 410 on
# start beyond 256 KB of display memory, which needs the chip's high start
# address bits: run without the VESA BIOS so that the Tseng chip is driven.
# Ten PgUp: 100 rows.
P100="{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}"
# With the VESA BIOS (the default --vesa=1.2) the start beyond 256 KB goes
# through the BIOS's display start call.
run_dornex --keys="$P100$P100$P100$P100{PgUp}{Shot s.png}{Esc}" /Z tall.gif
out="$($PY "$COMPARE" check s.png tall.gif --size 640x480 --scroll 410)" || fail "VESA scroll to 410: $out"
cases=(
  "{Up}|1"
  "{Up}{PgUp}|11"
  "{PgUp}{PgUp}{Down}|19"
  "{PgUp}{Up}{Up}{PgDn}|2"
  "{Down}{PgDn}|0"
  "$P100$P100$P100$P100$P100|420"
  "$P100$P100$P100$P100$P100{PgDn}|410"
  "$P100$P100$P100$P100{Down}|399"
)
for c in "${cases[@]}"; do
  IFS='|' read -r keys rows <<<"$c"
  run_dornex --vesa=none --keys="$keys{Shot s.png}{Esc}" /Z tall.gif
  [ "$status" -eq 0 ] || fail "scroll $rows: exit status $status"
  if [ "$rows" -eq 0 ]; then
    out="$($PY "$COMPARE" check s.png tall.gif --size 640x480)" || fail "scroll to 0: $out"
  else
    out="$($PY "$COMPARE" check s.png tall.gif --size 640x480 --scroll "$rows")" || fail "scroll $rows: $out"
  fi
  echo "scroll $rows: $out"
done
# Below 256 KB the VESA path scrolls as well.
run_dornex --keys="{Up}{PgUp}$P100$P100$P100{Shot s.png}{Esc}" /Z tall.gif
out="$($PY "$COMPARE" check s.png tall.gif --size 640x480 --scroll 311)" || fail "scroll 311 (VESA): $out"

# ---- A: the palette rotates. Escape during the animation ends the viewer
# (it returns 10: a positive result, so the run ends normally with the
# banner, and the rest of the script is never read); Enter keeps the cycled
# palette and the viewer goes on. {!key} reaches the animation, which checks
# the keyboard without waiting.
run_dornex --keys='{Shot a.png}A{!Esc}{Shot q.png}{Esc}' /Z p256.gif
[ "$status" -eq 0 ] || fail "A Escape: exit status $status"
grep -q "^DORNEL ver 6.1" stdout || fail "A Escape: no banner: '$(cat stdout)'"
[ ! -e q.png ] || fail "A Escape: the viewer went on after Escape in the animation"
echo "A Escape: exit status $status, stdout '$(cat stdout)'"
run_dornex --keys='{Shot a.png}A{!Enter}{Shot y.png}{Shot y2.png}{Alt+F10}{Shot r.png}{Esc}' /Z p256.gif
[ "$status" -eq 0 ] || fail "A Enter: exit status $status"
differ a.png y.png "A Enter: the palette did not rotate"
same y.png y2.png "A Enter: the cycled palette did not stay"
same a.png r.png "A Enter then Alt F10: the palette is not the original"

# ---- Alt X: N keeps the file and the picture; Y deletes it.
cp p256.gif DEL.GIF
run_dornex --keys='{Shot a.png}{Alt+X}{Shot q.png}N{Shot n.png}{Esc}' /Z DEL.GIF
[ "$status" -eq 0 ] || fail "Alt X N: exit status $status"
[ -e DEL.GIF ] || fail "Alt X N: the file is gone"
differ a.png q.png "Alt X: no question box"
same a.png n.png "Alt X N: the picture did not come back"
run_dornex --keys='{Shot a.png}{Alt+X}Y{Shot d.png}{Wait 2}{Shot e.png}{Esc}' /Z DEL.GIF
[ "$status" -eq 0 ] || fail "Alt X Y: exit status $status"
[ ! -e DEL.GIF ] || fail "Alt X Y: the file is still there"
same a.png e.png "Alt X Y: the picture did not stay"

# ---- F: overlay the small picture at 100,50; a name without extension gets
# ".gif"; the rest of the screen keeps the picture. Escape at the prompt
# cancels and leaves the picture.
run_dornex --keys='{Shot a.png}F{Shot p.png}SMALL{Enter}100{Enter}50{Enter}{Shot o.png}{Esc}' /Z p256.gif
[ "$status" -eq 0 ] || fail "F: exit status $status"
differ a.png p.png "F: no prompt box"
out="$($PY "$COMPARE" at o.png SMALL.GIF 100 50)" || fail "F overlay: $out"
echo "F overlay: $out"
$PY - a.png o.png <<'PYEOF' || fail "F overlay: the picture changed outside the overlay"
import sys
from PIL import Image
a, o = (Image.open(p).convert("RGB").load() for p in sys.argv[1:3])
bad = [(x, y) for y in range(200) for x in range(320)
       if not (100 <= x < 180 and 50 <= y < 90) and a[x, y] != o[x, y]]
if bad:
    sys.exit("%d pixels, first at %s" % (len(bad), bad[0]))
PYEOF
run_dornex --keys='{Shot a.png}FSMA{Esc}{Shot c.png}{Esc}' /Z p256.gif
same a.png c.png "F cancelled: the picture did not come back"

# ---- Alt F: the name box at the top left, gone after its second.
run_dornex --keys='{Shot a.png}{Alt+F}{Shot n.png}{Wait 2}{Shot m.png}{Esc}' /Z p256.gif
[ "$status" -eq 0 ] || fail "Alt F: exit status $status"
differ a.png n.png "Alt F: no name box"
same a.png m.png "Alt F: the picture did not come back"

finish
