# Writing the picture on the screen as GIF with the viewer's keys G, I, <, >,
# U and M, on 256-colour, planar and packed 16-colour (also the S3's) and
# 8514/A screens (direct-colour screens are refused): each file is read back
# by Pillow, ImageMagick and netpbm and by DORNEL itself, and compared with
# the screen it was written from. Also the name dialogue (the name exists:
# change it, or overwrite it) and answering N.
source "$(dirname "$0")/lib.sh"
source "$TESTS_DIR/e2e/screens.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"
COMPARE="$TESTS_DIR/e2e/compare.py"

convert -size 320x200 plasma:fractal -colors 256 P256.GIF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF
convert -size 4x3 xc:red -fill blue -draw 'point 1,1' -colors 2 TWO.GIF

check_all() {  # SHOT FILE X Y W H TRANSFORM
  local d out
  for d in pil magick netpbm; do
    out="$($PY "$WRITTEN" match "$@" "$d")" || fail "$out"
  done
}

# Each variant writes beside the picture under a new name typed at the
# "exists. Change name?" question (the picture's own name exists). On a
# packed 16-colour screen the turned and mirrored variants are refused: a
# beep, -7 ("Press Enter to continue"), no file.
variants=("G|plain|G1" "I|plain|I1" "<|ccw|L1" ">|cw|R1" "U|flip|U1" "M|mirror|M1")
# screen | picture | variants refused
gif_screens=(
  "256|P256.GIF|"
  "planar16|P16.GIF|"
  "packed16|P16.GIF|<>M"
  "s3packed16|P16.GIF|<>M"
  "8514|P256.GIF|"
)
for row in "${gif_screens[@]}"; do
  IFS='|' read -r screen file refused <<<"$row"
  read -r w h <<<"$(identify -format '%w %h' "$file")"
  for v in "${variants[@]}"; do
    IFS='|' read -r key transform name <<<"$v"
    c="$screen, $key"
    rm -f "$name.GIF"
    if [[ "$refused" == *"$key"* ]]; then
      run_screen "$screen" "{Shot a.png}${key}YY${name}{Enter}{Wait 2}{Shot s.png}{Enter}1{Shot b.png}{Esc}" "$file"
      [ "$status" -eq 0 ] || fail "$c: exit status $status"
      [ -e "$name.GIF" ] && fail "$c: refused, yet $name.GIF is there"
      $PY "$COMPARE" differ a.png s.png >/dev/null || fail "$c: no \"Press Enter to continue\" box"
      $PY "$COMPARE" same a.png b.png >/dev/null || fail "$c: the box stayed after Enter and the next key"
      continue
    fi
    run_screen "$screen" "{Shot a.png}${key}YY${name}{Enter}{Shot s.png}{Esc}" "$file"
    [ "$status" -eq 0 ] || fail "$c: exit status $status"
    [ -f "$name.GIF" ] || { fail "$c: no $name.GIF written"; continue; }
    check_all a.png "$name.GIF" c c "$w" "$h" "$transform"
    # DORNEL's own decoder shows the written file as the screen showed it.
    if [ "$transform" = plain ]; then
      run_screen "$screen" "{Shot b.png}{Esc}" "$name.GIF"
      $PY "$COMPARE" same a.png b.png >/dev/null || fail "$c: DORNEL shows $name.GIF differently"
    fi
    rm -f "$name.GIF"
  done
done
# A GIF holds palette indices: no direct-colour screen.
for key in G I "<" ">" U M; do
  check_refuses_direct_colour "$key" RGB.GIF
done

# Interlaced files hold the rows in the pass order 0, 4, 2, 1.
run_dornex --keys="IYYIL{Enter}{Esc}" /Z P256.GIF
$PY - <<'PYEOF' || fail "interlace flag or sizes"
import sys
d = open("IL.GIF", "rb").read()
sep = 13 + 3 * 256
assert d[:6] == b"GIF87a" and d[10] == 0x97, d[:13]
assert d[sep] == ord(",") and d[sep + 9] == 0x40 + 7 and d[sep + 10] == 8, d[sep:sep + 11]
assert d[-1] == ord(";") and d[-2] == 0
PYEOF
rm -f IL.GIF

# N to "exists. Change name?" overwrites. A 2-colour picture keeps its two
# colours in a table of 2 entries, code size 2.
cp TWO.GIF KEEP.GIF
run_dornex --keys="{Shot a.png}GYN{Esc}" /Z TWO.GIF
cmp -s TWO.GIF KEEP.GIF && fail "N to change name: TWO.GIF was not written again"
check_all a.png TWO.GIF 158 98 4 3 plain
$PY - <<'PYEOF' || fail "2-colour header"
d = open("TWO.GIF", "rb").read()
assert d[10] == 0x90 and d[19] == ord(",") and d[19 + 9] == 0 and d[19 + 10] == 2, d[:30]
PYEOF

# N to the question writes nothing; Escape at the name prompt neither.
before="$(ls ./*.GIF)"
run_dornex --keys="GN{Esc}" /Z P256.GIF
run_dornex --keys="GYY{Esc}{Esc}" /Z P256.GIF
[ "$(ls ./*.GIF)" = "$before" ] || fail "N or Escape left a file: $(ls ./*.GIF)"

finish
