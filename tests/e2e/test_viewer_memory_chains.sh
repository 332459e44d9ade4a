# Chains that once reached freed or foreign memory; built with the
# sanitizers, the same script runs against that dornex too.
# - /W: keys at the pause between the images of a multi-image GIF that run no
#   command, or run one, then Enter: the decoder reads on through its own
#   buffers and draws the next image.
# - A damaged "picdata": every field that does not fit the mode it names or
#   the buffers that read the screen back ends the run with "File error in
#   picdata" before any key is read: among them a planar screen with more
#   rows than display memory holds (the turned GIF writers read a column
#   of them into the row buffer) and a hi-colour screen of four planes (the
#   TIFF writer read four planes into a row of one).
# - A picture taller than the row buffer, turned by the GIF writers (> and
#   <): its columns are read and written in pieces, and the file holds the
#   whole picture turned.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3

/usr/bin/convert -size 100x100 xc:red xc:lime -set delay 0 TWO.GIF
/usr/bin/convert -size 320x200 plasma:fractal -colors 256 P256.GIF

# centre FILE: the RGB of the screenshot's centre pixel.
centre() {
  $PY -c "from PIL import Image; i=Image.open('$1').convert('RGB'); print(*i.getpixel((i.width//2, i.height//2)))"
}

# ---- /W: each pause key, then Enter, then the viewer after the file.
while IFS='|' read -r keys label; do
  [ -n "$keys" ] || continue
  rm -f w.png
  run_dornex --keys="{Shot p.png}${keys}{Enter}{Shot w.png}{Esc}" /W /Z TWO.GIF
  [ "$status" -eq 0 ] || fail "/W, $label at the pause: exit status $status ($(head -c 300 stderr))"
  grep -q "AddressSanitizer\|runtime error" stderr && fail "/W, $label: sanitizer report"
  [ "$(centre p.png)" = "255 0 0" ] || fail "/W, $label: first image $(centre p.png)"
  [ -e w.png ] && [ "$(centre w.png)" = "0 255 0" ] || fail "/W, $label: second image not drawn"
done <<'EOF'
1|1 at normal size
J|a key without a command
{Alt+X}N|Alt X answered N
/{Enter}|the help box
EOF

# A command that shows the picture again at the pause ends that file's
# images (its buffers were released by the new showing); the new showing
# pauses between its own images as well.
run_dornex --keys='{Shot p.png}+{Shot n.png}{Enter}{Shot m.png}{Enter}{Shot w.png}{Esc}' /W /Z TWO.GIF
[ "$status" -eq 0 ] || fail "/W, + at the pause: exit status $status ($(head -c 300 stderr))"
grep -q "AddressSanitizer\|runtime error" stderr && fail "/W, + at the pause: sanitizer report"
size() { $PY -c "from PIL import Image; print(*Image.open('$1').size)"; }
[ "$(size n.png)" != "$(size p.png)" ] || fail "/W, + at the pause: no larger mode"
[ "$(centre n.png)" = "255 0 0" ] || fail "/W, + at the pause: the larger mode's first image is $(centre n.png)"
[ "$(centre m.png)" = "0 255 0" ] || fail "/W, + at the pause: the larger mode's second image is $(centre m.png)"
[ "$(centre w.png)" = "0 255 0" ] || fail "/W, + at the pause: the viewer after the file shows $(centre w.png)"

# ---- picdata: a /R run writes a good record; each damaged copy is refused.
run_dornex /R /Z P256.GIF
[ "$status" -eq 0 ] || fail "/R: exit status $status"
pd=PICDATA
[ -e "$pd" ] || pd=picdata
[ -e "$pd" ] || fail "/R wrote no picdata"
cp "$pd" good.rec
cp screen.state good.state

# The good record works: B and a help box on the resumed screen.
run_dornex --keys='B/{Enter}{Esc}' /C
[ "$status" -eq 0 ] || fail "/C on the good record: exit status $status ($(head -c 300 stderr))"

# patch FORMAT OFFSET VALUE: the good record with one field changed.
patch() {
  $PY - "$@" <<'PYEOF'
import struct, sys
fmt, off, value = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
d = bytearray(open("good.rec", "rb").read())
struct.pack_into(fmt, d, off, value)
open(sys.argv[4] if len(sys.argv) > 4 else "damaged.rec", "wb").write(d)
PYEOF
}

while read -r fmt off value keys label; do
  [ -n "$fmt" ] || continue
  patch "$fmt" "$off" "$value"
  cp damaged.rec "$pd"
  cp good.state screen.state
  rm -f t.txt
  run_dornex --keys="$keys" --text=t.txt /C
  [ "$status" -eq 1 ] || fail "picdata $label: exit status $status, not 1"
  grep -q "AddressSanitizer\|runtime error\|malloc" stderr && fail "picdata $label: memory fault reported"
  [ "$(text_row t.txt 22)" = "File error in picdata" ] || fail "picdata $label: row 22 '$(text_row t.txt 22)'"
done <<'EOF'
<H 6 4113 B{Esc} shown_width 4113
<H 6 4200 B{Esc} shown_width 4200
<H 6 32767 B{Esc} shown_width 32767
<H 6 321 B{Esc} shown_width wider than the screen
<H 2 0 /{Enter}{Esc} screen_width 0
<H 0 0 /{Enter}{Esc} screen_height 0
<H 4 16 B{Esc} bytes_per_line shorter than a line
<B 11 3 /{Enter}{Esc} pixel_bytes 3 in a 256-colour mode
<B 12 9 /{Enter}{Esc} mode_kind 9
<B 17 2 /{Enter}{Esc} plane_count 2
<B 15 0 /{Enter}{Esc} bank_step 0
<B 18 0 /{Enter}{Esc} memory_units 0
<H 26 60000 {PgUp}{Esc} shown_virtual_rows beyond virtual_rows
<H 38 4000 B{Esc} colour_count 4000
<B 46 200 {F1}{Esc} chipset_id 200
<H 42 300 /{Enter}{Esc} mode256_index 300
EOF

# The same refusal under /L and /S, and before any file is shown.
patch '<H' 6 4200
for args in "/L P256.GIF" "/S OUT.PCX"; do
  cp damaged.rec "$pd"
  cp good.state screen.state
  rm -f t.txt
  run_dornex --keys='{Esc}' --text=t.txt $args
  [ "$status" -eq 1 ] || fail "picdata shown_width 4200 with $args: exit status $status"
  [ "$(text_row t.txt 22)" = "File error in picdata" ] || fail "picdata with $args: row 22 '$(text_row t.txt 22)'"
done
[ ! -e OUT.PCX ] || fail "/S wrote a file from a damaged record"

# Records no mode makes, from a planar and a hi-colour screen, each with the
# writer that read past a buffer when the record was taken.
$PY -c "
from PIL import Image
im = Image.new('RGB', (320, 200))
im.putdata([(x * 255 // 319, y * 255 // 199, (x + 2 * y) % 256) for y in range(200) for x in range(320)])
im.save('TC.BMP')"
/usr/bin/convert -size 320x200 plasma:fractal -colors 16 P16.GIF
while IFS='|' read -r file opts patches keys label; do
  [ -n "$file" ] || continue
  rm -f "$pd" screen.state
  run_dornex $opts /R /Z "$file"
  [ "$status" -eq 0 ] && [ -e "$pd" ] || { fail "$label: /R $file wrote no record"; continue; }
  cp "$pd" good.rec
  cp good.rec damaged.rec
  for p in ${patches//,/ }; do
    IFS=: read -r fmt off value <<<"$p"
    cp damaged.rec good.rec
    patch "$fmt" "$off" "$value"
  done
  cp damaged.rec "$pd"
  rm -f t.txt
  run_dornex --keys="$keys" --text=t.txt /C
  [ "$status" -eq 1 ] || fail "picdata $label: exit status $status, not 1"
  grep -q "AddressSanitizer\|runtime error" stderr && fail "picdata $label: memory fault reported"
  [ "$(text_row t.txt 22)" = "File error in picdata" ] || fail "picdata $label: row 22 '$(text_row t.txt 22)'"
  ls OUT.* >/dev/null 2>&1 && fail "picdata $label: a file was written"
  rm -f OUT.*
done <<'EOF'
P16.GIF|/E|<H:24:5000,<H:26:5000|<YYOUT{Enter}{Wait 2}{Esc}|planar screen of 5000 rows, turned GIF
P16.GIF|/E|<H:24:5000,<H:26:5000|>YYOUT{Enter}{Wait 2}{Esc}|planar screen of 5000 rows, turned GIF clockwise
TC.BMP|/Z|<B:17:4|SY{Wait 2}{Esc}|hi-colour screen of four planes, TIFF
TC.BMP|/Z|<B:17:4|ZY{Wait 2}{Esc}|hi-colour screen of four planes, PCX
TC.BMP|/Z|<B:17:4|TYY{Wait 2}{Esc}|hi-colour screen of four planes, Targa
EOF

# ---- A picture 17000 rows tall in a 256-colour mode whose display memory
# holds them all: turned either way, each column is longer than the row
# buffer (16 KB). The files hold the whole picture turned, at the DAC's 6 bits.
$PY - <<'PYEOF'
from PIL import Image
down = Image.linear_gradient("L").resize((320, 17000))
up = down.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
Image.merge("RGB", (up, down, down)).quantize(250).save("TALL.GIF")
PYEOF
run_dornex --vram=16384 --keys='>YYCW{Enter}{Wait 2}<YYCCW{Enter}{Wait 2}{Esc}' /Z TALL.GIF
[ "$status" -eq 0 ] || fail "tall picture turned: exit status $status ($(head -c 300 stderr))"
grep -q "AddressSanitizer\|runtime error" stderr && fail "tall picture turned: sanitizer report"
for turn in CW:ROTATE_270 CCW:ROTATE_90; do
  name="${turn%%:*}"
  [ -e "$name.GIF" ] || { fail "tall picture turned $name: no file"; continue; }
  out="$($PY - "$name.GIF" "${turn##*:}" <<'PYEOF'
import sys
from PIL import Image
want = Image.open("TALL.GIF").convert("RGB").transpose(getattr(Image.Transpose, sys.argv[2]))
got = Image.open(sys.argv[1]).convert("RGB")
if got.size != want.size:
    sys.exit("size %s, not %s" % (got.size, want.size))
bad = sum(1 for p, q in zip(got.getdata(), want.getdata()) if any(a >> 2 != b >> 2 for a, b in zip(p, q)))
if bad:
    sys.exit("%d pixels differ from the picture turned" % bad)
PYEOF
)" || fail "tall picture turned $name: $out"
done
finish

