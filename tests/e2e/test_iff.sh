# IFF pictures written by netpbm's ppmtoilbm at several widths, plane counts
# and compressions, and the IFF picture of the shared test pictures, shown
# headless; the picture's rectangle of each screenshot against ilbmtoppm's
# decode of the same file.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/shot_check.py"

# name, size, colours, planes, compression, screen shown
cases=(
  "W61   61x40   2   1 none     320x200"
  "W97   97x55   7   3 byterun1 320x200"
  "W101  101x77  13  4 byterun1 320x200"
  "W100  100x60  16  5 none     320x200"
  "W320  320x200 32  5 byterun1 320x200"
  "W257  257x190 200 8 byterun1 320x200"
  "W333  333x211 60  6 none     640x480"
  "BIG   700x530 256 8 byterun1 640x480"
)
for c in "${cases[@]}"; do
  set -- $c
  convert -size "$2" plasma:fractal -depth 8 -colors "$3" "$1.ppm"
  ppmtoilbm -fixplanes "$4" -cmethod "$5" "$1.ppm" >"$1.LBM" 2>/dev/null
  ilbmtoppm "$1.LBM" >"$1.expected.ppm" 2>/dev/null
  run_dornex --keys="{Shot $1.png}{Esc}" "$1.LBM" /Z
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  out="$($PY "$CHECK" rect "$1.png" "$1.expected.ppm" --size "$6")" || fail "$1: $out"
  echo "$1 ($4 planes, $5): $out"
done

# The same picture under the extension IFF.
cp W97.LBM W97.IFF
run_dornex --keys="{Shot iff.png}{Esc}" W97.IFF /Z
out="$($PY "$CHECK" same iff.png W97.png)" || fail "W97.IFF: $out"

# A planar 16-colour screen (/E): the margin is a multiple of 8; the palette
# registers take the 16 colours a little less finely than the DAC does.
run_dornex --keys="{Shot e.png}{Esc}" W101.LBM /Z /E
out="$($PY "$CHECK" rect e.png W101.expected.ppm --planar16 --size 640x480 --tol 4)" || fail "W101 /E: $out"
echo "W101 /E: $out"

# A key after a key: + shows the picture again in the next mode up.
run_dornex --keys="+{Shot up.png}{Esc}" W257.LBM /Z
out="$($PY "$CHECK" rect up.png W257.expected.ppm --size 640x400)" || fail "W257 +: $out"
echo "W257 +: $out"

# 2 doubles a picture no wider than half the screen (256 colours: the width
# only); 1 puts it back.
convert -size 160x90 plasma:fractal -depth 8 -colors 20 H160.ppm
ppmtoilbm -cmethod byterun1 H160.ppm >H160.LBM 2>/dev/null
ilbmtoppm H160.LBM >H160.expected.ppm 2>/dev/null
run_dornex --keys='2{Shot d.png}1{Shot n.png}{Esc}' H160.LBM /Z
[ "$status" -eq 0 ] || fail "2: exit status $status"
out="$($PY "$CHECK" rect d.png H160.expected.ppm --scale-x 2 --size 320x200)" || fail "2: $out"
echo "2: $out"
out="$($PY "$CHECK" rect n.png H160.expected.ppm --size 320x200)" || fail "1: $out"

# The chunky PBM picture of the shared test pictures.
corpus="$TESTS_DIR/../../shared/corpus/iff/pbm-js/TEST.LBM"
if [ -f "$corpus" ]; then
  cp "$corpus" CORPUS.LBM
  ilbmtoppm CORPUS.LBM >corpus.expected.ppm 2>/dev/null
  run_dornex --keys="{Shot corpus.png}{Esc}" CORPUS.LBM /Z
  [ "$status" -eq 0 ] || fail "corpus: exit status $status"
  out="$($PY "$CHECK" rect corpus.png corpus.expected.ppm --size 640x480)" || fail "corpus: $out"
  echo "corpus PBM: $out"
fi

# Damaged files end with a message, never a crash.
head -c 30 W97.LBM >CUT.LBM
run_dornex --keys="{Esc}" --text=err.txt CUT.LBM /Z
[ "$status" -eq 1 ] || fail "short header: exit status $status"
[ "$(text_row err.txt 22)" = "File error in CUT.LBM" ] || fail "short header: '$(text_row err.txt 22)'"
head -c 3000 BIG.LBM >HALF.LBM
run_dornex --keys="{Shot half.png}{Esc}" HALF.LBM /Z
[ "$status" -eq 0 ] || fail "cut body: exit status $status"

finish
