# Writing the screen as Pictor / PC Paint with P and as ColoRIX / EGA Paint
# with R, on 256-colour, planar and packed 16-colour (also the S3's) and
# 8514/A screens (direct colour is refused). No independent tool
# reads these files: pic_scx.py reads them from their layouts and compares
# them with the screen they were written from. DORNEL's own decoders show
# the files again as the screen showed them (the PC Paint and EGA Paint
# forms hold EGA colour codes, so only their layout is compared).
source "$(dirname "$0")/lib.sh"
source "$TESTS_DIR/e2e/screens.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/pic_scx.py"
COMPARE="$TESTS_DIR/e2e/compare.py"

# own SCREEN FILE SHOT X Y W H: DORNEL shows FILE on SCREEN (screens.sh);
# the rectangle of its screen equals the same rectangle of SHOT.
own() {
  run_screen "$1" "{Shot own.png}{Esc}" "$2"
  $PY - "$3" own.png "$4" "$5" "$6" "$7" <<'PYEOF' || fail "DORNEL shows $2 differently"
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
x, y, w, h = (int(v) for v in sys.argv[3:7])
if a.crop((x, y, x + w, y + h)).tobytes() != b.crop((x, y, x + w, y + h)).tobytes():
    sys.exit("differs")
PYEOF
}

convert -size 320x200 plasma:fractal -colors 256 P256.GIF
convert -size 321x200 xc:white -fill red -draw 'rectangle 0,0 300,40' \
  \( -size 321x100 plasma:fractal \) -geometry +0+60 -composite -colors 256 R256.GIF
convert -size 301x187 plasma:fractal -colors 16 P16.GIF

# screen (screens.sh) | file | keys after P | picture position
pic_cases=(
  "256|P256.GIF|Y|0 0"
  "256|R256.GIF|Y|159 140"
  "planar16|P16.GIF|YY|168 146"
  "planar16|P16.GIF|YN|168 146"
  "packed16|P16.GIF|YN|488 386"
  "s3packed16|P16.GIF|YN|488 386"
  "8514|R256.GIF|Y|159 140"
)
for c in "${pic_cases[@]}"; do
  IFS='|' read -r screen file keys at <<<"$c"
  base="${file%.GIF}"
  rm -f "$base.PIC"
  run_screen "$screen" "{Shot a.png}P${keys}{Wait 2}{Esc}" "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.PIC" ] || { fail "$c: no $base.PIC"; continue; }
  out="$($PY "$CHECK" pic a.png "$base.PIC" $at)" || fail "$c: $out"
  echo "$c: $out"
  read -r x y <<<"$at"
  case "$keys" in
    Y) own "$screen" "$base.PIC" a.png "$x" "$y" "$(identify -format %w "$file")" "$(identify -format %h "$file")" ;;
    YY) own "$screen" "$base.PIC" a.png "$x" "$y" 296 187 ;;
  esac
done
# The PC Paint form of a 16-colour picture: plane byte 4, mode G, palette
# type 3, 16 palette bytes; the display palette stays as it was.
$PY - P16.PIC <<'PYEOF' || fail "PC Paint header"
import struct, sys
d = open(sys.argv[1], "rb").read()
assert d[10] == 4 and d[12] == ord("G") and struct.unpack_from("<HH", d, 13) == (3, 16), d[:17]
PYEOF

# The Pictor form of a packed 16-colour screen (four planes) is refused after
# the questions: a beep, -7, "Press Enter to continue", no file.
for screen in packed16 s3packed16; do
  rm -f P16.PIC
  run_screen "$screen" "{Shot a.png}PYY{Wait 2}{Shot s.png}{Enter}1{Shot b.png}{Esc}" P16.GIF
  [ "$status" -eq 0 ] || fail "$screen, Pictor planes: exit status $status"
  [ -e P16.PIC ] && fail "$screen, Pictor planes: refused, yet P16.PIC is there"
  $PY "$COMPARE" differ a.png s.png >/dev/null || fail "$screen, Pictor planes: no box"
  $PY "$COMPARE" same a.png b.png >/dev/null || fail "$screen, Pictor planes: the box stayed after Enter and the next key"
done

# screen (screens.sh) | file | keys after R | extension | kind
scx_cases=(
  "256|P256.GIF|Y|SCI|rix"
  "256|R256.GIF|Y|SCF|rix"
  "planar16|P16.GIF|YN|SCP|rix"
  "planar16|P16.GIF|YY|SCP|ega"
  "8514|R256.GIF|Y|SCF|rix"
)
for c in "${scx_cases[@]}"; do
  IFS='|' read -r screen file keys ext kind <<<"$c"
  base="${file%.GIF}"
  rm -f "$base.$ext"
  run_screen "$screen" "{Shot a.png}R${keys}{Wait 2}{Esc}" "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.$ext" ] || { fail "$c: no $base.$ext"; continue; }
  out="$($PY "$CHECK" "$kind" a.png "$base.$ext")" || fail "$c: $out"
  echo "$c: $out"
  if [ "$kind" = rix ]; then
    run_screen "$screen" "{Shot own.png}{Esc}" "$base.$ext"
    $PY "$COMPARE" same a.png own.png >/dev/null || fail "$c: DORNEL shows $base.$ext differently"
  fi
done

# ColoRIX refuses a packed 16-colour screen at once (a beep, no question,
# no file), like every direct-colour screen; the Pictor writer refuses
# direct colour too.
for screen in packed16 s3packed16; do
  rm -f P16.SCP P16.SCO P16.SCF P16.SCI
  run_screen "$screen" "{Shot a.png}R{Shot s.png}{Esc}" P16.GIF
  [ "$status" -eq 0 ] || fail "$screen, R: exit status $status"
  $PY "$COMPARE" same a.png s.png >/dev/null || fail "$screen, R: the screen changed"
  ls P16.SC? >/dev/null 2>&1 && fail "$screen, R: $(ls P16.SC?) written"
done
check_refuses_direct_colour R RGB.SCP RGB.SCO RGB.SCF RGB.SCI RGB.SCX
check_refuses_direct_colour P RGB.PIC

finish
