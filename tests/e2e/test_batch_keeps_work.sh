# Batch conversion never loses work: two files of one run never go to one
# output name, no file of the run is replaced (--force replaces only other
# files), messages name host paths, a missing --out folder is said to be
# missing, a full disk or a file-size limit says so (and the writer's own
# failure path runs: no partial file, no death by SIGXFSZ), a picture larger
# than the largest mode of a batch run's board is written cut and said to be.
source "$(dirname "$0")/lib.sh"

convert -seed 7 -size 120x80 plasma:fractal -colors 64 +dither A.GIF
convert A.GIF BMP3:A.BMP
convert -seed 9 -size 100x60 plasma:fractal -colors 32 +dither B.PCX
cp B.PCX B.kept
printf 'GIF89a\x10\x00' >DAMAGED.GIF

# Two files whose output names are one: the first is written, the second refused.
batch --convert=pcx --force A.GIF A.BMP
[ "$status" = 1 ] || fail "two files for A.PCX: status $status, not 1"
grep -qx "A.GIF: written $WORK/A.PCX" stderr || fail "A.GIF is written: $(cat stderr)"
grep -q "^A.BMP: failed: .*A.GIF" stderr || fail "A.BMP is refused, naming A.GIF: $(cat stderr)"
[ "$(grep -c 'written' stderr)" = 1 ] || fail "one file written: $(cat stderr)"
/usr/bin/python3 - <<'PY' || fail "A.PCX is A.GIF's picture"
from PIL import Image
a, b = Image.open("A.PCX").convert("RGB"), Image.open("A.GIF").convert("RGB")
assert a.size == b.size and a.tobytes() == b.tobytes()
PY

# --force never replaces a file of the run, here the input itself.
batch --convert=pcx --force B.PCX
[ "$status" = 1 ] || fail "B.PCX onto itself: status $status, not 1"
cmp -s B.PCX B.kept || fail "--force replaced the input B.PCX"
grep -q "^B.PCX: failed: .*$WORK/B.PCX" stderr || fail "says why B.PCX is not written: $(cat stderr)"
cp A.GIF C.GIF
batch --convert=gif --force C.GIF
cmp -s C.GIF A.GIF || fail "--force replaced the input C.GIF"
[ "$status" = 1 ] || fail "C.GIF onto itself: status $status"

# Host paths in messages, not the DOS paths the program saw.
batch --convert=pcx DAMAGED.GIF
[ "$status" = 1 ] || fail "damaged file: status $status"
grep -qx "DAMAGED.GIF: failed: File error in $WORK/DAMAGED.GIF" stderr || fail "damaged file: $(cat stderr)"

# A missing --out folder.
batch --convert=pcx --out=missing A.GIF
[ "$status" = 2 ] || fail "missing --out: status $status, not 2"
grep -qx "dornex: --out=missing: no such folder" stderr || fail "missing --out: $(cat stderr)"

# A picture larger than the largest mode of a viewer's board is written
# whole: a batch run's board has modes up to 4096 x 3072.
convert -size 1400x1100 xc:navy -fill yellow -draw "rectangle 0,0 99,99" -colors 4 BIG.GIF
batch --convert=pcx BIG.GIF
[ "$status" = 0 ] || fail "large picture: status $status, not 0"
grep -qx "BIG.GIF: written $WORK/BIG.PCX" stderr || fail "large picture: $(cat stderr)"
[ "$(identify -format %wx%h BIG.PCX)" = 1400x1100 ] || fail "large picture: BIG.PCX is $(identify -format %wx%h BIG.PCX)"
# One larger than that is run again on a board with a mode of its size, and
# written whole as well: the yellow corner at the top left, navy to the
# bottom right.
convert -size 4200x3100 xc:navy -fill yellow -draw "rectangle 0,0 99,99" -colors 4 HUGE.GIF
batch --convert=pcx HUGE.GIF
[ "$status" = 0 ] || fail "larger picture: status $status, not 0"
grep -qx "HUGE.GIF: written $WORK/HUGE.PCX" stderr || fail "larger picture: $(cat stderr)"
[ "$(convert HUGE.PCX -format '%wx%h %[pixel:p{50,50}] %[pixel:p{4199,3099}]' info:)" = "4200x3100 srgb(255,255,0) srgb(0,0,128)" ] ||
  fail "larger picture: HUGE.PCX is $(convert HUGE.PCX -format '%wx%h %[pixel:p{50,50}] %[pixel:p{4199,3099}]' info:)"

convert -seed 3 -size 320x200 plasma:fractal -colors 256 +dither N.GIF

# A file-size limit: the writer fails as on a full disk (its message, its
# partial file removed) instead of the run dying of SIGXFSZ. (A screenshot
# would pass the limit too.)
set +e
(ulimit -f 20 && exec "$DORNEX" --host=headless --state=none --keys='ZYN{Enter}{Esc}' /Z N.GIF) >stdout 2>stderr
status=$?
set -e
[ "$status" = 0 ] || fail "file-size limit: status $status, not 0 ($(cat stderr))"
[ -e N.PCX ] && fail "file-size limit: the partial N.PCX is left"
set +e
(ulimit -f 20 && exec "$DORNEX" --convert=pcx N.GIF) >stdout 2>stderr
status=$?
set -e
[ "$status" = 1 ] || fail "batch under a file-size limit: status $status"
grep -qx "N.GIF: failed: the file-size limit was reached" stderr || fail "batch under a file-size limit: $(cat stderr)"
[ -e N.PCX ] && fail "batch under a file-size limit: N.PCX is left"

# A full disk: a small tmpfs, where the system lets us mount one.
mkdir full
if mount -t tmpfs -o size=32k tmpfs full 2>/dev/null; then
  batch --convert=pcx --out=full N.GIF
  [ "$status" = 1 ] || fail "full disk: status $status"
  grep -qx "N.GIF: failed: disk full" stderr || fail "full disk: $(cat stderr)"
  [ -z "$(ls -A full)" ] || fail "full disk: left $(ls -A full)"
  umount full
else
  echo "no tmpfs can be mounted here: the full disk is not tried"
fi
finish
