# Every viewer command after /C, after /L and after an F overlay, on a
# 256-colour and a planar 16-colour screen: the table is in viewer_table.py.
source "$(dirname "$0")/lib.sh"
/usr/bin/convert -size 320x200 plasma:fractal -colors 256 P256.GIF
/usr/bin/convert -size 320x200 plasma:fractal -colors 16 P16.GIF
# Pieces of each picture: their colours are all on its palette, so pictures
# laid over it without a new palette (/L, F) show them exactly.
for p in P256 P16; do
  /usr/bin/convert $p.GIF -crop 100x60+50+40 +repage ${p}_PART.GIF
  /usr/bin/convert $p.GIF -crop 60x40+10+10 +repage ${p}_SMALL.GIF
done
/usr/bin/python3 "$TESTS_DIR/e2e/viewer_table.py" "$DORNEX" "$WORK" || fail "viewer command table"
finish
