# PCX and Targa files written by independent tools (Pillow, ImageMagick,
# netpbm) in every variant they write, at 320 x 200 and 1024 x 768, shown
# and compared with the tools' own decode of the same picture:
# - true colour on the default VESA 1.2 board: exactly, in a hi-colour mode;
# - true colour with --vesa=none: reduced to 256 colours, and with /E to 16;
#   the mean error per component is printed;
# - palette and grey pictures: within the DAC's 6 bits (5 bits a component
#   for 16-bit Targa, which holds no more).
# (Names are kept to 8.3: a bare longer name is looked up as DOS would.)
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CHECK="$TESTS_DIR/e2e/truecolour.py"

# Two sources: a smooth picture with many colours, and one with few.
$PY - <<'PYEOF'
from PIL import Image
for w, h, tag in ((320, 200, "s"), (1024, 768, "b")):
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = ((x * 255) // (w - 1), (y * 255) // (h - 1), ((x + 2 * y) * 5) % 256)
    im.save(f"{tag}rgb.png")
    im.save(f"{tag}pil24.pcx")
    im.save(f"{tag}pilrw.tga")
    im.save(f"{tag}pilrl.tga", compression="tga_rle")
    im.convert("RGBA").save(f"{tag}pil32.tga")
    im.convert("RGBA").save(f"{tag}pil32r.tga", compression="tga_rle")
    p = im.convert("P", palette=Image.ADAPTIVE, colors=256)
    p.save(f"{tag}pil8.pcx")
    p.save(f"{tag}pilp.tga")
    p.save(f"{tag}pilpr.tga", compression="tga_rle")
    g = im.convert("L")
    g.save(f"{tag}pilg.pcx")
    g.save(f"{tag}pilg.tga")
    g.save(f"{tag}pilgr.tga", compression="tga_rle")
    im.convert("LA").save(f"{tag}pilla.tga")
    im.convert("1").save(f"{tag}pil1.pcx")
PYEOF
for t in s b; do
  convert ${t}rgb.png -type TrueColor PCX:${t}im24.pcx
  convert ${t}rgb.png -colors 256 PCX:${t}im8.pcx
  convert ${t}rgb.png -colors 16 PCX:${t}im4.pcx
  convert ${t}rgb.png -monochrome PCX:${t}im1.pcx
  convert ${t}rgb.png -compress None TGA:${t}imrw.tga
  convert ${t}rgb.png -compress RLE TGA:${t}imrl.tga
  convert ${t}rgb.png -colors 256 -type Palette -compress None TGA:${t}imp.tga
  convert ${t}rgb.png -colorspace Gray -compress RLE TGA:${t}img.tga
  convert ${t}rgb.png ${t}.ppm
  ppmtopcx -24bit ${t}.ppm >${t}np24.pcx 2>/dev/null
  pnmquant 256 ${t}.ppm 2>/dev/null >${t}q256.ppm
  pnmquant 16 ${t}.ppm 2>/dev/null >${t}q16.ppm
  ppmtopcx -8bit ${t}q256.ppm >${t}np8.pcx 2>/dev/null
  ppmtopcx -planes 4 ${t}q16.ppm >${t}np4pl.pcx 2>/dev/null
  ppmtopcx -packed ${t}q16.ppm >${t}np4pk.pcx 2>/dev/null
  ppmtotga -rgb ${t}.ppm >${t}nprl.tga 2>/dev/null
  ppmtotga -rgb -norle ${t}.ppm >${t}nprw.tga 2>/dev/null
  ppmtotga -cmap ${t}q256.ppm >${t}npcm.tga 2>/dev/null
  ppmtotga -cmap16 ${t}q256.ppm >${t}npc16.tga 2>/dev/null
  ppmtotga -mono ${t}.ppm >${t}npmo.tga 2>/dev/null
done

# Every file against the tool's own decode of it (Pillow reads PCX and
# Targa; ImageMagick for the variants Pillow refuses).
reference() {
  if ! $PY -c "from PIL import Image; Image.open('$1').convert('RGB').save('$2')" 2>/dev/null; then
    convert "$1" -auto-orient "$2"
  fi
}

# file, tolerance (0 exact, 4 the DAC, 8 five bits)
true_colour=(pil24.pcx pilrw.tga pilrl.tga pil32.tga pil32r.tga im24.pcx imrw.tga imrl.tga np24.pcx nprl.tga nprw.tga)
palette=(pil8.pcx pilp.tga pilpr.tga pilg.pcx pilg.tga pilgr.tga pilla.tga pil1.pcx im8.pcx im4.pcx im1.pcx imp.tga
  img.tga np8.pcx np4pl.pcx np4pk.pcx npcm.tga npc16.tga npmo.tga)

for t in s b; do
  for f in "${true_colour[@]}" "${palette[@]}"; do
    file=$t$f
    [ -s "$file" ] || { fail "$file was not written"; continue; }
    reference "$file" "$file.ref.png"
    run_dornex --keys="{Shot $file.png}{Esc}" "$file" /Z
    [ "$status" -eq 0 ] || { fail "$file: exit status $status $(cat stderr)"; continue; }
    tol=4
    case " ${true_colour[*]} " in *" $f "*) tol=0 ;; esac
    [ "$f" = npc16.tga ] && tol=8
    out=$($PY "$CHECK" check "$file.png" "$file.ref.png" --tol $tol) || fail "$file: $out"
    echo "$file: $out"
  done
done

# 24-bit pictures without a hi-colour mode: reduced to 256 colours, or to 16
# with /E. Same source colours must show the same colour; the mean error is
# reported.
for t in s b; do
  for f in pil24.pcx pilrl.tga np24.pcx; do
    file=$t$f
    run_dornex --vesa=none --keys="{Shot r256$file.png}{Esc}" "$file" /Z
    [ "$status" -eq 0 ] || fail "$file --vesa=none: exit status $status"
    out=$($PY "$CHECK" reduced "r256$file.png" "$file.ref.png" --colours 256 --mean 14) || fail "$file reduced to 256: $out"
    echo "$file reduced to 256 colours: $out"
    run_dornex --keys="{Shot r16$file.png}{Esc}" "$file" /Z /E
    [ "$status" -eq 0 ] || fail "$file /E: exit status $status"
    out=$($PY "$CHECK" reduced "r16$file.png" "$file.ref.png" --colours 16 --mean 40) || fail "$file reduced to 16: $out"
    echo "$file reduced to 16 colours: $out"
  done
done
finish
