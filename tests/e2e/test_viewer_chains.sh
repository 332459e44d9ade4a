# Viewer commands chained as users chain them, each once wrong:
# - after an F overlay the viewer still works on the file it was given
#   (Alt X deletes that one, + shows that one);
# - text boxes on a resumed 256-colour screen (/C, /L) put the screen back;
# - a disposed GIF block on a packed 16-colour screen is filled row by row;
# - a mode the adapter cannot set is reported, not left as a blank screen;
# - Alt X on a read-only file does not say "Deleted";
# - F1 to F6 and Alt F10 in the VGA 16-colour modes move the colours.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"

/usr/bin/convert -size 320x200 plasma:fractal -colors 256 P256.GIF
/usr/bin/convert -size 320x200 plasma:fractal -colors 16 P16.GIF
/usr/bin/convert -size 320x200 gradient:red-blue -colors 64 OTHER.GIF

same() { $PY "$COMPARE" same "$1" "$2" >/dev/null || fail "$3"; }
differ() { $PY "$COMPARE" differ "$1" "$2" >/dev/null || fail "$3"; }

# ---- F, then Alt X Y: the viewed file goes, the overlay file stays.
cp P256.GIF VIEWED.GIF
run_dornex --keys='FOTHER{Enter}0{Enter}0{Enter}{Alt+X}Y{Esc}' /Z VIEWED.GIF
[ "$status" -eq 0 ] || fail "F then Alt X: exit status $status"
[ ! -e VIEWED.GIF ] || fail "F then Alt X Y: the viewed file was kept"
[ -e OTHER.GIF ] || fail "F then Alt X Y: the overlay file was deleted"

# ---- F, then +: the viewed file in the next mode up, as + alone shows it.
run_dornex --keys='+{Shot plus.png}{Esc}' /Z P256.GIF
run_dornex --keys='FOTHER{Enter}0{Enter}0{Enter}+{Shot fplus.png}{Esc}' /Z P256.GIF
[ "$status" -eq 0 ] || fail "F then +: exit status $status"
same plus.png fplus.png "F then +: not the viewed file in the next mode"

# ---- Boxes on a resumed 256-colour screen: /R leaves the picture, /C and
# /L open and close the help, name, delete and overlay boxes over it.
run_dornex --shot=r.png /R /Z P256.GIF
[ "$status" -eq 0 ] || fail "/R: exit status $status"
cp screen.state r.state
for keys in '/{Enter}' '?{Esc}' '{Alt+F}{Wait 2}' '{Alt+X}N' 'FOTH{Esc}'; do
  cp r.state screen.state
  run_dornex --keys="{Shot c0.png}${keys}{Shot c.png}{Esc}" /C
  [ "$status" -eq 0 ] || fail "/C $keys: exit status $status"
  same r.png c0.png "/C: the resumed screen is not the /R one"
  same r.png c.png "/C $keys: the box left the screen changed"
done
cp r.state screen.state
run_dornex --keys='{Shot l0.png}/{Enter}{Shot l.png}{Esc}' /L /Z /X0 /Y0 OTHER.GIF
[ "$status" -eq 0 ] || fail "/L: exit status $status"
same l0.png l.png "/L then the help box: the screen changed"

# ---- Disposal 2 on the packed 16-colour 1280 x 960 screen: the block's
# rectangle becomes the background colour (entry 5 of the file, which the
# background swap moves to entry 0 of the display) in every row.
$PY - <<PYEOF
import struct, sys
sys.path.insert(0, "$TESTS_DIR/e2e")
import compare
palette = [(17 * i, 255 - 17 * i, (80 * i) & 255) for i in range(16)]
pattern = [((x // 8) ^ (y // 6)) & 15 for y in range(100) for x in range(200)]
control = b"!\xf9\x04" + bytes([2 << 2, 0, 0, 0]) + b"\x00"  # disposal 2, no delay
data = compare.screen(1280, 960, palette, background=5) + control + compare.image(200, 100, pattern, 4) + b";"
open("D2.GIF", "wb").write(data)
PYEOF
run_dornex --keys='{Shot d.png}{Esc}' /E /A /Z D2.GIF
[ "$status" -eq 0 ] || fail "disposal 2 packed: exit status $status"
$PY "$COMPARE" size d.png 1280 960 >/dev/null || fail "disposal 2: not the 1280 x 960 screen"
$PY - d.png <<'PYEOF' || fail "disposal 2 on the packed screen: the rectangle is not the background colour"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
colours = set(img.crop((0, 0, 200, 100)).getdata())
want = tuple((((c >> 2) << 2) | (c >> 6)) for c in (85, 170, 144))  # entry 5 through the 6-bit DAC
if img.getpixel((300, 300)) != want:
    sys.exit("the screen beside the block is %s, not the background %s" % (img.getpixel((300, 300)), want))
if colours != {want}:
    sys.exit("colours %s in the disposed rectangle, not %s" % (sorted(colours)[:4], want))
PYEOF

# ---- A mode the adapter cannot set: "This mode not supported." on row 22
# of the text screen and exit 1. (With the VESA BIOS the chooser is offered
# only the modes that fit the memory; without it the delivered table names
# modes the BIOS refuses. An EGA board is given the tables its owner would
# configure, and shows pictures: test_one_configuration.sh.)
while IFS='|' read -r keys args label; do
  [ -n "$args" ] || continue
  rm -f t.txt
  run_dornex --keys="$keys" --text=t.txt $args
  [ "$status" -eq 1 ] || fail "$label: exit status $status, not 1"
  [ "$(text_row t.txt 22)" = "This mode not supported." ] || fail "$label: row 22 '$(text_row t.txt 22)'"
done <<'EOF2'
{Esc}|--vesa=none --vram=256 /M6 /Z P256.GIF|1024 x 768 in 256 colours in 256 KB
{Esc}|--vesa=none --vram=256 /M14 /Z P16.GIF|1024 x 768 in 16 colours in 256 KB
+++{Esc}|--vesa=none --vram=256 /Z P256.GIF|+ up to 640 x 480 in 256 colours in 256 KB
EOF2

# ---- Alt X Y on a read-only file: kept, and not reported as deleted.
cp P256.GIF RW.GIF
run_dornex --keys='{Alt+X}Y{Shot deleted.png}{Wait 2}{Esc}' /Z RW.GIF
[ ! -e RW.GIF ] || fail "Alt X Y: a writable file was kept"
cp P256.GIF RO.GIF
chmod a-w RO.GIF
run_dornex --keys='{Alt+X}Y{Shot kept.png}{Wait 2}{Shot after.png}{Esc}' /Z RO.GIF
[ "$status" -eq 0 ] || fail "Alt X Y read-only: exit status $status"
[ -e RO.GIF ] || fail "Alt X Y: the read-only file is gone"
differ deleted.png kept.png "Alt X Y on a read-only file: 'Deleted' shown"
chmod u+w RO.GIF

# ---- F1 to F6 and Alt F10 in 12h (/M12), and two of them in 29h and 37h
# (/M13, /M14).
for c in "/M12 F1 0 down" "/M12 F2 0 up" "/M12 F3 1 down" "/M12 F4 1 up" "/M12 F5 2 down" \
  "/M12 F6 2 up" "/M13 F2 0 up" "/M13 F5 2 down" "/M14 F4 1 up" "/M14 F1 0 down"; do
    set -- $c
    m=$1
    shift
    run_dornex --keys="{Shot a.png}{$1}{$1}{Shot f.png}{Alt+F10}{Shot r.png}{Esc}" $m /Z P16.GIF
    [ "$status" -eq 0 ] || fail "$m $1: exit status $status"
    $PY - a.png f.png "$2" "$3" <<'PYEOF' || fail "$m $1: the colours did not move that way"
import sys
from PIL import Image
a = list(Image.open(sys.argv[1]).convert("RGB").getdata())
b = list(Image.open(sys.argv[2]).convert("RGB").getdata())
channel, up = int(sys.argv[3]), sys.argv[4] == "up"
moved = 0
for p, q in zip(a, b):
    if any(p[k] != q[k] for k in range(3) if k != channel):
        sys.exit("another component of %s changed: %s" % (p, q))
    if p[channel] != q[channel]:
        moved += 1
        if (q[channel] > p[channel]) != up:
            sys.exit("%s went the wrong way: %s" % (p, q))
if not moved:
    sys.exit("nothing changed")
PYEOF
    same a.png r.png "$m $1 then Alt F10: not the first palette"
done
finish
