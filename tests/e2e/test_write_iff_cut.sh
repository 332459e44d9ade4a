# Writing the screen as IFF with D (interleaved planes or, for a "DP2
# enhanced" file, one byte a pixel; plain or ByteRun1) and as a Dr. Halo
# PAL and CUT pair with C, on 256-colour, planar and packed 16-colour (also
# the S3's) and 8514/A screens; direct-colour screens are refused. The
# files are read back by netpbm (IFF) and ImageMagick (CUT with its PAL) and
# compared with the screen. netpbm reads the rows of a "PBM " file without
# the pad byte that ends a row of odd length, so those are read by
# pic_scx.py from the layout.
source "$(dirname "$0")/lib.sh"
source "$TESTS_DIR/e2e/screens.sh"
PY=/usr/bin/python3
WRITTEN="$TESTS_DIR/e2e/written.py"
LAYOUT="$TESTS_DIR/e2e/pic_scx.py"

convert -size 320x200 plasma:fractal -colors 256 P256.GIF
convert -size 321x200 xc:white -fill red -draw 'rectangle 0,0 300,40' \
  \( -size 321x100 plasma:fractal \) -geometry +0+60 -composite -colors 256 R256.GIF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF

# screen (screens.sh) | file | keys after D | picture rectangle (the written width)
lbm_cases=(
  "256|P256.GIF|YNN|0 0 320 200"
  "256|P256.GIF|YNY|0 0 320 200"
  "256|R256.GIF|YNY|159 140 321 200"
  "256|R256.GIF|YYY|159 140 321 200"
  "256|R256.GIF|YYN|159 140 321 200"
  "256|P256.GIF|YYY|0 0 320 200"
  "planar16|P16.GIF|YNN|168 146 304 187"
  "planar16|P16.GIF|YNY|168 146 304 187"
  "planar16|P16.GIF|YYY|168 146 301 187"
  "packed16|P16.GIF|YNN|488 386 304 187"
  "packed16|P16.GIF|YNY|488 386 304 187"
  "packed16|P16.GIF|YYY|488 386 301 187"
  "s3packed16|P16.GIF|YNY|488 386 304 187"
  "s3packed16|P16.GIF|YYN|488 386 301 187"
  "8514|P256.GIF|YNN|160 140 320 200"
  "8514|R256.GIF|YNY|159 140 321 200"
  "8514|R256.GIF|YYY|159 140 321 200"
)
for c in "${lbm_cases[@]}"; do
  IFS='|' read -r screen file keys rect <<<"$c"
  base="${file%.GIF}"
  rm -f "$base.LBM"
  run_screen "$screen" "{Shot a.png}D${keys}{Wait 2}{Esc}" "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.LBM" ] || { fail "$c: no $base.LBM"; continue; }
  read -r x y w h <<<"$rect"
  if [ "${keys:1:1}" = Y ]; then
    out="$($PY "$LAYOUT" pbm a.png "$base.LBM" "$x" "$y")" || fail "$c: $out"
  fi
  if [ "${keys:1:1}" = N ] || [ $((w % 2)) -eq 0 ]; then
    out="$($PY "$WRITTEN" match a.png "$base.LBM" $rect plain netpbm)" || fail "$c: $out"
  fi
  $PY - "$base.LBM" <<'PYEOF' || fail "$c: chunk sizes"
import struct, sys
d = open(sys.argv[1], "rb").read()
form, = struct.unpack_from(">I", d, 4)
assert form + 8 == len(d), (form, len(d))
at = d.index(b"BODY")
body, = struct.unpack_from(">I", d, at + 4)
assert at + 8 + body + (body & 1) == len(d), (body, len(d))
PYEOF
done

# screen (screens.sh) | file | picture rectangle
cut_cases=(
  "256|P256.GIF|0 0 320 200"
  "256|R256.GIF|159 140 321 200"
  "planar16|P16.GIF|168 146 301 187"
  "packed16|P16.GIF|488 386 301 187"
  "s3packed16|P16.GIF|488 386 301 187"
  "8514|R256.GIF|159 140 321 200"
)
for c in "${cut_cases[@]}"; do
  IFS='|' read -r screen file rect <<<"$c"
  base="${file%.GIF}"
  rm -f "$base.CUT" "$base.PAL"
  run_screen "$screen" "{Shot a.png}CYY{Wait 2}{Esc}" "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.CUT" ] && [ -f "$base.PAL" ] || { fail "$c: no $base.CUT and $base.PAL"; continue; }
  out="$($PY "$WRITTEN" match a.png "$base.CUT" $rect plain magick)" || fail "$c: $out"
  size=$(stat -c %s "$base.PAL")
  case "$(screen_kind "$(screen_row "$screen")")" in
    idx16) [ "$size" -eq 512 ] || fail "$c: PAL file of $size bytes" ;;
    *) [ "$size" -eq 2048 ] || fail "$c: PAL file of $size bytes" ;;
  esac
done

# Both hold palette indices: no direct-colour screen.
check_refuses_direct_colour D RGB.LBM
check_refuses_direct_colour C RGB.CUT RGB.PAL

# N to the CUT question keeps the PAL file and writes no CUT file.
rm -f P256.CUT P256.PAL
run_dornex --keys="CYN{Esc}" /Z P256.GIF
[ -f P256.PAL ] && [ ! -f P256.CUT ] || fail "N to the CUT question"

finish
