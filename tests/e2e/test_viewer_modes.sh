# The mode choice as a user sees it (320x200, 640x400, 640x480 ... as delivered),
# by the size of the screenshot taken at the viewer's wait, and the keys + - 2 1.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"
convert -size 320x200 plasma:fractal -colors 256 p320.gif
convert -size 321x200 plasma:fractal -colors 256 p321.gif
convert -size 1024x768 plasma:fractal -colors 256 p1024.gif
convert -size 160x100 plasma:fractal -colors 256 p160.gif

# options, file, keys before the shot, expected shot size, compare options
cases=(
  "/Z|p320.gif||320x200|"
  "/Z|p321.gif||640x480|"
  "/A /Z|p1024.gif||1024x768|"
  "/Z|p1024.gif||640x480|"
  "/E /Z|p321.gif||640x480|--planar16 --mean 40"
  "/Z|p320.gif|+|640x400|"
  "/Z|p321.gif|-|640x400|"
  "/Z|p321.gif|-+|640x480|"
  "/Z|p320.gif|-|320x200|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r opts file keys size extra <<<"$c"
  run_dornex --keys="$keys{Shot m.png}{Esc}" $opts "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  out="$($PY "$COMPARE" check m.png "$file" --size "$size" $extra)" || fail "$c: $out"
  echo "$c: $out"
done

# 2 doubles a picture no wider than half the screen (256 colours: the width
# only); 1 puts it back.
run_dornex --keys='2{Shot d.png}1{Shot n.png}{Esc}' /Z p160.gif
[ "$status" -eq 0 ] || fail "2: exit status $status"
out="$($PY "$COMPARE" check d.png p160.gif --double --size 320x200)" || fail "2: $out"
echo "2: $out"
out="$($PY "$COMPARE" check n.png p160.gif --size 320x200)" || fail "1: $out"

finish
