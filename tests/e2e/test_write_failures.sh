# Conversions that fail, for real: a name in a folder that does not exist
# (the file cannot be created), a disk that fills up (the host refuses to
# let a file grow past a size: writes come out short), a header that cannot
# be written (the program ends with "Can't write to "), and an existing
# file that must not be overwritten without a yes. No partial file is left.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"

convert -size 320x200 plasma:fractal -colors 256 P256.GIF

# dornex under a file size limit of KB kilobytes, nothing kept between runs.
limited() {
  local kb="$1"
  shift
  set +e
  (trap '' XFSZ; ulimit -f "$kb"; exec "$DORNEX" --host=headless --state=none "$@") \
    >"$WORK/stdout" 2>"$WORK/stderr"
  status=$?
  set -e
}

# Cannot be created: "Can't open " and the path; nothing written anywhere.
run_dornex --keys="GYYNODIR\\X{Enter}{Wait 2}{Shot f.png}{Enter}{Shot g.png}{Esc}" /Z P256.GIF
[ "$status" -eq 0 ] || fail "cannot create: exit status $status"
[ -e NODIR ] && fail "cannot create: NODIR appeared"
run_dornex --keys="{Shot a.png}{Esc}" /Z P256.GIF
$PY "$COMPARE" differ a.png f.png >/dev/null || fail "cannot create: no message box"

# A full disk while the rows are written: -3, the partial file deleted, the
# viewer goes on (the next key is read) and the run ends normally.
for keys in "WYN" "WYY" "GYYFULL{Enter}" "DYNY" "DYYN" "CYY" "PY" "RY" "ZYN" "ZYY" "TYNN" "TYYY" "SYN" "SYY"; do
  rm -f P256.BMP FULL.GIF P256.LBM P256.CUT P256.PAL P256.PIC P256.SCI P256.PCX P256.TGA P256.TIF
  limited 4 --keys="${keys}{Wait 2}{Enter}{Esc}" /Z P256.GIF
  [ "$status" -eq 0 ] || fail "full disk, $keys: exit status $status"
  for f in P256.BMP FULL.GIF P256.LBM P256.CUT P256.PIC P256.SCI P256.PCX P256.TGA P256.TIF; do
    [ -e "$f" ] && fail "full disk, $keys: $f was left behind ($(stat -c %s "$f") bytes)"
  done
done
# The TIFF header and colour map (1670 bytes) do not fit in 1 KB: a short
# write like any other, the file deleted, the viewer goes on.
limited 1 --keys="SYN{Wait 2}{Enter}{Esc}" /Z P256.GIF
[ "$status" -eq 0 ] || fail "full disk, TIFF header: exit status $status"
[ -e P256.TIF ] && fail "full disk, TIFF header: P256.TIF was left behind"

# The PAL file (2048 bytes) fits; the CUT file after it does not.
limited 4 --keys="CYY{Wait 2}{Enter}{Esc}" /Z P256.GIF
[ -f P256.PAL ] && [ ! -e P256.CUT ] || fail "full disk, C: PAL kept, CUT deleted expected"
rm -f P256.PAL

# The IFF header cannot be written: the program says so in text mode and
# ends with 255. (The text dump goes through a pipe, which has no size limit.)
set +e
(trap '' XFSZ; ulimit -f 0
 exec "$DORNEX" --host=headless --state=none --text=/dev/stdout --keys="DYNN{Wait 2}{Esc}" /Z P256.GIF) \
  2>/dev/null | cat >"$WORK/text.txt"
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 255 ] || fail "IFF header: exit status $status, not 255"
grep -q "^Can't write to .*P256.LBM *\$" "$WORK/text.txt" || fail "IFF header: no \"Can't write to\" line: $(grep -v '^ *$' "$WORK/text.txt")"
[ -e P256.LBM ] && fail "IFF header: the empty file was left behind"

# The same for the PCX header (Z): "Can't write to " and the path, 255.
set +e
(trap '' XFSZ; ulimit -f 0
 exec "$DORNEX" --host=headless --state=none --text=/dev/stdout --keys="ZYN{Wait 2}{Esc}" /Z P256.GIF) \
  2>/dev/null | cat >"$WORK/text.txt"
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 255 ] || fail "PCX header: exit status $status, not 255"
grep -q "^Can't write to .*P256.PCX *\$" "$WORK/text.txt" || fail "PCX header: no \"Can't write to\" line"
[ -e P256.PCX ] && fail "PCX header: the empty file was left behind"

# A full disk on the hi-colour and 16-colour screens too (Z and T).
$PY - <<'PYEOF'
from PIL import Image
im = Image.new("RGB", (300, 180))
im.putdata([((x * 7) % 256, (y * 3) % 256, (x * y) % 256) for y in range(180) for x in range(300)])
im.save("TC.PCX")
PYEOF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF
for c in "/Z|TC.PCX|TYYY|TC.TGA" "/Z|TC.PCX|TYNN|TC.TGA" "/E /Z|P16.GIF|ZY|P16.PCX" "/E /Z|P16.GIF|TYYN|P16.TGA"; do
  IFS='|' read -r opts file keys out <<<"$c"
  limited 4 --keys="${keys}{Wait 2}{Enter}{Esc}" $opts "$file"
  [ "$status" -eq 0 ] || fail "full disk, $file $keys: exit status $status"
  [ -e "$out" ] && fail "full disk, $file $keys: $out was left behind"
done

# An existing file: Escape at "Change name?" keeps it as it was.
cp P256.GIF KEEP.GIF
run_dornex --keys="GY{Esc}{Esc}" /Z P256.GIF
cmp -s P256.GIF KEEP.GIF || fail "Escape at the name question changed the file"

finish
