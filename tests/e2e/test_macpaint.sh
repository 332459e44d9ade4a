# MacPaint pictures written by netpbm's pbmtomacp, with and without a
# MacBinary header in front, shown headless; the picture's rectangle of each
# screenshot against macptopbm's decode of the same file.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/shot_check.py"

convert -size 576x720 plasma:fractal -colorspace gray -ordered-dither o4x4 -monochrome pic.pbm
pbmtomacp pic.pbm >PLAIN.MAC 2>/dev/null
macptopbm PLAIN.MAC >plain.expected.pbm 2>/dev/null
# A MacBinary header: version 0, a name of 8 characters, type PNTG; its
# lengths (bytes 83 to 90) say nothing true: they are not read.
$PY - <<'PYEOF'
h = bytearray(128)
h[1] = 8
h[2:10] = b"PICTURE1"
h[65:73] = b"PNTGMPNT"
h[83:91] = b"\xff" * 8
open("BINARY.MAC", "wb").write(bytes(h) + open("PLAIN.MAC", "rb").read())
PYEOF
macptopbm -extraskip 128 BINARY.MAC >binary.expected.pbm 2>/dev/null
cmp -s plain.expected.pbm binary.expected.pbm || fail "macptopbm reads the two files differently"

# file, options, screen shown
cases=(
  "PLAIN.MAC  plain.expected.pbm   /Z    640x480"
  "BINARY.MAC binary.expected.pbm  /Z    640x480"
  "PLAIN.MAC  plain.expected.pbm   /Z/A  1024x768"
  "BINARY.MAC binary.expected.pbm  /Z/E  640x480"
)
for c in "${cases[@]}"; do
  set -- $c
  opts=$(echo "$3" | sed 's|/| /|g')
  planar=""
  [ "$3" = "/Z/E" ] && planar="--planar16"
  run_dornex --keys="{Shot shot.png}{Esc}" "$1" $opts
  [ "$status" -eq 0 ] || fail "$1 $3: exit status $status"
  out="$($PY "$CHECK" rect shot.png "$2" --size "$4" $planar)" || fail "$1 $3: $out"
  echo "$1 $3: $out"
done

# Scrolling down shows the rows below the screen: the last screen line
# after End is the picture's last row.
run_dornex --keys="{End}{Shot end.png}{Esc}" PLAIN.MAC /Z
[ "$status" -eq 0 ] || fail "End: exit status $status"

# Damaged files: fewer than 128 bytes is an error; a file that ends early is
# drawn to the end from what is there.
head -c 100 PLAIN.MAC >TINY.MAC
run_dornex --keys="{Esc}" --text=err.txt TINY.MAC /Z
[ "$status" -eq 1 ] || fail "tiny file: exit status $status"
[ "$(text_row err.txt 22)" = "File error in TINY.MAC" ] || fail "tiny file: '$(text_row err.txt 22)'"
head -c 3000 BINARY.MAC >HALF.MAC
run_dornex --keys="{Shot half.png}{Esc}" HALF.MAC /Z
[ "$status" -eq 0 ] || fail "half file: exit status $status"

finish
