# Pictor / PC Paint, ColoRIX and EGA Paint pictures built byte by byte from
# their layouts, shown headless as a user shows them, the screenshot compared
# with each fixture's known pixels: planar pictures in a 16-colour mode that
# they force on a VGA, packed and raw pictures in 256 colours, EGA Paint
# screens told by their exact length; twice size and back on a planar picture.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
FIX="$TESTS_DIR/e2e/pic_scx_fixtures.py"

n=0
for kind in $($PY "$FIX" kinds); do
  n=$((n + 1))
  file="f$n.${kind##*.}"
  $PY "$FIX" make "$kind" "$file" || { fail "$kind: fixture"; continue; }
  run_dornex --keys="{Shot s$n.png}{Esc}" "$file" /Z
  [ "$status" -eq 0 ] || fail "$kind: exit status $status $(cat "$WORK/stderr")"
  out="$($PY "$FIX" check "$kind" "s$n.png")" || fail "$kind: $out"
  echo "$out"
done

# Twice size on a planar picture (each bit drawn twice, on two lines), then
# back to normal size with a second key.
$PY "$FIX" make planar.pic twice.pic
run_dornex --keys="2{Shot d2.png}1{Shot d1.png}{Esc}" twice.pic /Z
[ "$status" -eq 0 ] || fail "twice size: exit status $status"
out="$($PY "$FIX" check planar.pic d2.png --double)" || fail "twice size: $out"
echo "twice size: $out"
out="$($PY "$FIX" check planar.pic d1.png)" || fail "back to normal size: $out"
echo "normal size again: $out"

# The memory path: a one-picture slideshow decodes the picture into memory
# and then shows it; the screen must be the direct drawing's (with /Z, and /A
# unless a mode is locked, as a show implies), for pictures smaller than the
# screen and, in locked 640 x 480 modes, larger than it.
for case in "planar.pic|" "planar_large.pic|/E /M12" "colours16.scg|" "colours16_large.scg|/E /M12" \
  "paint.scr|" "packed4.pic|" "av.pic|" "colours256.sci|" "packed8_large.pic|/M3" "colours256_large.sci|/M3"; do
  kind="${case%%|*}" opts="${case##*|}"
  auto=/A
  [ -n "$opts" ] && auto=
  n=$((n + 1))
  file="m$n.${kind##*.}"
  $PY "$FIX" make "$kind" "$file" || { fail "$kind: fixture"; continue; }
  printf '%s\r\n' "$file" >ONE.SLD
  run_dornex --keys="{Wait 1}{Shot mem$n.png}{Esc}" $opts /@ONE
  run_dornex --keys="{Shot dir$n.png}{Esc}" $auto /Z $opts "$file"
  [ -e "mem$n.png" ] && [ -e "dir$n.png" ] || { fail "$kind: no screenshot from the show"; continue; }
  [ "$(compare -metric AE "mem$n.png" "dir$n.png" null: 2>&1)" = 0 ] ||
    fail "$kind '$opts': the picture decoded into memory differs from direct drawing"
  out="$($PY "$FIX" check "$kind" "mem$n.png")" || fail "$kind '$opts' from memory: $out"
  echo "from memory, '$opts': $out"
done

# Writer then reader: a GIF converted to PIC and to SCx by DORNEL's own
# writers is shown by these decoders exactly as the GIF itself.
convert -size 300x200 plasma:fractal -colors 200 RT.GIF
run_dornex --convert=pic --out="$WORK" RT.GIF
[ "$status" -eq 0 ] && [ -e RT.PIC ] || fail "round trip: no PIC written"
run_dornex --convert=scx --out="$WORK" RT.GIF
[ "$status" -eq 0 ] && [ -e RT.SCI ] || fail "round trip: no SCI written"
for f in RT.GIF RT.PIC RT.SCI; do
  run_dornex --keys="{Shot $f.png}{Esc}" /Z "$f"
done
for f in RT.PIC RT.SCI; do
  [ "$(compare -metric AE RT.GIF.png "$f.png" null: 2>&1)" = 0 ] || fail "round trip: $f differs from the GIF"
done

# A ColoRIX palette cut short: a clean "File error in" message, no picture.
head -c 500 f7.sci > cut.sci
run_dornex --keys='{Esc}' --text=cut.txt cut.sci
[ "$status" -eq 1 ] || fail "cut palette: exit status $status"
row="$(text_row cut.txt 22)"
case "$row" in "File error in "*CUT.SCI) ;; *) fail "cut palette: row 22: '$row'" ;; esac

finish
