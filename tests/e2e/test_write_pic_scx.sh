# Writing the screen as Pictor / PC Paint with P and as ColoRIX / EGA Paint
# with R, on 256-colour and planar 16-colour screens. No independent tool
# reads these files: pic_scx.py reads them from their layouts and compares
# them with the screen they were written from. DORNEL's own decoders show
# the files again as the screen showed them (the PC Paint and EGA Paint
# forms hold EGA colour codes, so only their layout is compared).
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/pic_scx.py"
COMPARE="$TESTS_DIR/e2e/compare.py"

# own OPTIONS FILE SHOT X Y W H: DORNEL shows FILE; the rectangle of its
# screen equals the same rectangle of SHOT.
own() {
  run_dornex --keys="{Shot own.png}{Esc}" $1 "$2"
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

# options | file | keys after P | picture position
pic_cases=(
  "/Z|P256.GIF|Y|0 0"
  "/Z|R256.GIF|Y|159 140"
  "/E /Z|P16.GIF|YY|168 146"
  "/E /Z|P16.GIF|YN|168 146"
)
for c in "${pic_cases[@]}"; do
  IFS='|' read -r opts file keys at <<<"$c"
  base="${file%.GIF}"
  rm -f "$base.PIC"
  run_dornex --keys="{Shot a.png}P${keys}{Wait 2}{Esc}" $opts "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.PIC" ] || { fail "$c: no $base.PIC"; continue; }
  out="$($PY "$CHECK" pic a.png "$base.PIC" $at)" || fail "$c: $out"
  echo "$c: $out"
  read -r x y <<<"$at"
  case "$keys" in
    Y) own "$opts" "$base.PIC" a.png "$x" "$y" "$(identify -format %w "$file")" "$(identify -format %h "$file")" ;;
    YY) own "$opts" "$base.PIC" a.png "$x" "$y" 296 187 ;;
  esac
done
# The PC Paint form of a 16-colour picture: plane byte 4, mode G, palette
# type 3, 16 palette bytes; the display palette stays as it was.
$PY - P16.PIC <<'PYEOF' || fail "PC Paint header"
import struct, sys
d = open(sys.argv[1], "rb").read()
assert d[10] == 4 and d[12] == ord("G") and struct.unpack_from("<HH", d, 13) == (3, 16), d[:17]
PYEOF

# options | file | keys after R | extension | kind
scx_cases=(
  "/Z|P256.GIF|Y|SCI|rix"
  "/Z|R256.GIF|Y|SCF|rix"
  "/E /Z|P16.GIF|YN|SCP|rix"
  "/E /Z|P16.GIF|YY|SCP|ega"
)
for c in "${scx_cases[@]}"; do
  IFS='|' read -r opts file keys ext kind <<<"$c"
  base="${file%.GIF}"
  rm -f "$base.$ext"
  run_dornex --keys="{Shot a.png}R${keys}{Wait 2}{Esc}" $opts "$file"
  [ "$status" -eq 0 ] || fail "$c: exit status $status"
  [ -f "$base.$ext" ] || { fail "$c: no $base.$ext"; continue; }
  out="$($PY "$CHECK" "$kind" a.png "$base.$ext")" || fail "$c: $out"
  echo "$c: $out"
  if [ "$kind" = rix ]; then
    run_dornex --keys="{Shot own.png}{Esc}" $opts "$base.$ext"
    $PY "$COMPARE" same a.png own.png >/dev/null || fail "$c: DORNEL shows $base.$ext differently"
  fi
done

finish
