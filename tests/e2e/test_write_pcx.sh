# Option /S saves the screen a run left behind under /R as PCX, without any
# question: 256 colours in one plane (with the palette after the rows), 16
# colours in four planes. Each file is read back by Pillow, ImageMagick and
# netpbm and compared with the screen.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"

convert -size 320x200 plasma:fractal -colors 256 P256.GIF
convert -size 321x200 xc:white -fill red -draw 'rectangle 0,0 300,40' \
  \( -size 321x100 plasma:fractal \) -geometry +0+60 -composite -colors 256 R256.GIF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF

check_all() {  # SHOT FILE X Y W H
  local d out
  for d in pil magick netpbm; do
    out="$($PY "$WRITTEN" match "$@" plain "$d")" || fail "$out"
  done
}

# /S: a run under /R leaves the picture on the screen; the next run saves it.
run_dornex --shot=a.png /R /Z R256.GIF
run_dornex /S SAVED.PCX
[ "$status" -eq 0 ] || fail "/S: exit status $status"
[ -f SAVED.PCX ] && check_all a.png SAVED.PCX 159 140 321 200 || fail "/S wrote no SAVED.PCX"
run_dornex --shot=a.png /R /E /Z P16.GIF
run_dornex /S SAVED16.PCX
[ -f SAVED16.PCX ] && check_all a.png SAVED16.PCX 168 146 301 187 || fail "/S wrote no SAVED16.PCX"
# 321 pixels: 322 bytes per plane line; 301 pixels in four planes: 38.
$PY - SAVED.PCX SAVED16.PCX <<'PYEOF' || fail "PCX headers"
import struct, sys
r = open(sys.argv[1], "rb").read()
assert r[:3] == b"\x0a\x05\x01" and r[3] == 8 and r[65] == 1, r[:70]
assert struct.unpack_from("<HHHHHH", r, 4) == (0, 0, 320, 199, 321, 200), r[4:16]
assert struct.unpack_from("<H", r, 66)[0] == 322 and r[-769] == 0x0C, r[:70]
p = open(sys.argv[2], "rb").read()
assert p[3] == 1 and p[65] == 4 and struct.unpack_from("<H", p, 66)[0] == 38, p[:70]
PYEOF
# A full disk: the partial file is deleted and the run ends with the message.
rm -f SAVED.PCX
run_dornex /R /Z R256.GIF
set +e
(trap '' XFSZ; ulimit -f 8; exec "$DORNEX" --host=headless --state="$WORK/screen.state" /S SAVED.PCX) >/dev/null 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "/S on a full disk: exit status 0"
[ -e SAVED.PCX ] && fail "/S on a full disk left SAVED.PCX"

finish
