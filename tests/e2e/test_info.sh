# dornex --info and --info=json on good files of several types (their sizes
# checked against Pillow's), a damaged file, a truncated one, a file that is
# no picture and one that is not there: the lines, the JSON, the exit status.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3

convert -seed 3 -size 61x37 plasma:fractal -depth 8 src.ppm
convert src.ppm -colors 256 good.gif
convert src.ppm -colors 256 good.pcx
convert src.ppm BMP:good.bmp
convert src.ppm -depth 16 -compress none good.tif
ppmtoilbm -ham6 src.ppm >good.lbm 2>/dev/null
# The first 1500 bytes of the GIF: its rows end part way.
head -c 1500 good.gif >short.gif
# A GIF whose only image has a code past the table: damaged.
printf 'GIF89a\x10\x00\x10\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x10\x00\x10\x00\x00\x0c\xff\xff\xff\xff\x00;' >bad.gif
echo "no picture" >text.gif

expect_line() {  # expect_line OUTPUT FILE TEXT
  local got
  got="$(grep "^$2:" <<<"$1" || true)"
  [ "$got" = "$2: $3" ] || fail "--info line of $2: '$got', expected '$2: $3'"
}

set +e
out="$("$DORNEX" --info good.gif good.pcx good.bmp good.tif good.lbm)"
st=$?
set -e
echo "$out"
[ "$st" -eq 0 ] || fail "--info on good files: exit status $st"
[ "$(wc -l <<<"$out")" -eq 5 ] || fail "--info on five files: $(wc -l <<<"$out") lines"
expect_line "$out" good.gif "GIF, GIF89a file with a global color map, 61x37, 256 colours"
expect_line "$out" good.pcx "PCX, ZSoft VGA with 1 plane(s), 61x37, 256 colours"
expect_line "$out" good.bmp "BMP, Windows V5 Uncompressed Bitmap, 61x37, 24 bits a pixel"
expect_line "$out" good.tif "TIF, TIFF 48 bit 1 plane image, 61x37, 48 bits a pixel"
expect_line "$out" good.lbm "LBM, compressed DPII with a color map HAM6, 61x37, 24 bits a pixel"

set +e
out="$("$DORNEX" --info short.gif bad.gif text.gif missing.gif good.gif 2>err.txt)"
st=$?
set -e
echo "$out"
[ "$st" -eq 1 ] || fail "--info with unreadable files: exit status $st, expected 1"
grep -Eq "^short.gif: GIF, GIF89a file with a global color map, 61x37, 256 colours, ends early: [1-9][0-9]? of 37 rows read$" <<<"$out" ||
  fail "--info line of short.gif: $(grep '^short.gif' <<<"$out")"
expect_line "$out" bad.gif "GIF, GIF89a file with a global color map, 16x16, 2 colours, damaged: Bad code in $WORK/bad.gif"
expect_line "$out" text.gif "cannot be read: File error in $WORK/text.gif"
expect_line "$out" missing.gif "cannot be read: not a file"
expect_line "$out" good.gif "GIF, GIF89a file with a global color map, 61x37, 256 colours"
# A truncated file whose picture was read as far as it goes is read.
set +e
"$DORNEX" --info short.gif >/dev/null
st=$?
set -e
[ "$st" -eq 0 ] || fail "--info on a truncated file: exit status $st, expected 0"

# JSON lines: one object a file, the same facts; sizes as Pillow reads them.
set +e
"$DORNEX" --info=json good.gif good.tif short.gif bad.gif missing.gif >info.json
st=$?
set -e
cat info.json
[ "$st" -eq 1 ] || fail "--info=json: exit status $st, expected 1"
$PY - info.json <<'PYEOF' || fail "--info=json facts"
import json, sys
from PIL import Image
rows = [json.loads(line) for line in open(sys.argv[1])]
assert [r["file"] for r in rows] == ["good.gif", "good.tif", "short.gif", "bad.gif", "missing.gif"], rows
by = {r["file"]: r for r in rows}
for name in ("good.gif", "good.tif"):
    r = by[name]
    assert r["read"] is True and r["trouble"] is None, r
    assert (r["width"], r["height"]) == Image.open(name).size, r
assert by["good.gif"]["colours"] == 256 and by["good.gif"]["bits"] is None, by["good.gif"]
assert by["good.tif"]["colours"] is None and by["good.tif"]["bits"] == 48, by["good.tif"]
assert by["good.tif"]["info"] == "TIFF 48 bit 1 plane image", by["good.tif"]
assert by["short.gif"]["read"] is True and by["short.gif"]["trouble"].startswith("ends early: "), by["short.gif"]
assert by["short.gif"]["trouble"].endswith(" of 37 rows read"), by["short.gif"]
assert by["bad.gif"]["read"] is False and by["bad.gif"]["trouble"].startswith("damaged: Bad code")
assert by["missing.gif"] == {"file": "missing.gif", "read": False, "trouble": "not a file"}, by["missing.gif"]
print("json ok")
PYEOF

"$DORNEX" --info=xml good.gif >/dev/null 2>&1 && fail "--info=xml accepted"
"$DORNEX" --help | grep -- "--info\[=json\]" >/dev/null || fail "--help does not list --info"
finish
