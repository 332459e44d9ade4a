#!/usr/bin/env bash
# Makes the small seed pictures of every fuzz target under fuzz/seeds/ with
# netpbm, ImageMagick and by hand. The results are kept in the repository, so
# fuzzing starts from real inputs without any tool or picture set beside it;
# run this again only to change them. Usage: fuzz/make_seeds.sh
set -euo pipefail
cd "$(dirname "$0")"
out=seeds
rm -rf "$out"
mkdir -p "$out"/{gif,bmp,tiff,pcx,targa,pictor,colorix,viewer,iff,cut,macpaint,bif}
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# Two small pictures: 16 colours and many colours, odd sizes.
convert -size 13x7 plasma:fractal -seed 3 -colors 16 +dither "$tmp/p16.png"
convert -size 21x11 gradient:red-blue "$tmp/rgb.png"
convert -size 9x5 xc:white -fill black -draw 'line 0,0 8,4' -monochrome "$tmp/mono.png"
im() { convert "${@:1:$#-1}" -depth 8 "${@: -1}"; }

im "$tmp/p16.png" "$out/gif/p16.gif"
im "$tmp/p16.png" -interlace GIF "$out/gif/p16_interlaced.gif"
im "$tmp/mono.png" "$out/gif/mono.gif"
im "$tmp/rgb.png" -colors 200 "$out/gif/c200.gif"
cp ../tests/fixtures/gif/*.gif "$out/gif/"
# Local colour maps of more colours than the palette holds, by hand.
/usr/bin/python3 ../tests/e2e/compare.py make tinylocals "$out/gif/tiny_locals.gif"

im "$tmp/mono.png" -type bilevel bmp3:"$out/bmp/mono.bmp"
im "$tmp/p16.png" -type palette -colors 16 bmp3:"$out/bmp/p16.bmp"
im "$tmp/rgb.png" -type palette -colors 200 bmp3:"$out/bmp/c200.bmp"
im "$tmp/rgb.png" -type palette -colors 200 -compress RLE bmp3:"$out/bmp/rle8.bmp"
im "$tmp/p16.png" -type palette -colors 16 -compress RLE bmp3:"$out/bmp/rle4.bmp"
im "$tmp/rgb.png" -type truecolor bmp3:"$out/bmp/rgb24.bmp"
im "$tmp/rgb.png" -type truecolor bmp2:"$out/bmp/os2.bmp"
im "$tmp/rgb.png" -define bmp:subtype=RGB565 bmp:"$out/bmp/rgb16.bmp"
# Longer headers, 4-4-4 bit fields, RLE4 rows encoded to their padded length
# (rle8.bmp's 21-pixel rows already run to 24).
convert "$tmp/rgb.png" -alpha set -define bmp:subtype=ARGB4444 bmp:"$out/bmp/argb4444_v5.bmp"
/usr/bin/python3 ../tests/e2e/variant_fixtures.py bmp-header 108 "$out/bmp/argb4444_v5.bmp" "$out/bmp/argb4444_v4.bmp"
/usr/bin/python3 ../tests/e2e/variant_fixtures.py bmp-rle4-padded "$out/bmp/rle4_padded.bmp" "$tmp/rle4.ppm"

convert "$tmp/mono.png" -monochrome -compress none "$out/tiff/mono.tif"
im "$tmp/p16.png" -type palette -compress none "$out/tiff/p16.tif"
im "$tmp/rgb.png" -type palette -colors 200 -compress lzw "$out/tiff/c200_lzw.tif"
im "$tmp/rgb.png" -type grayscale -compress RLE "$out/tiff/grey_packbits.tif"
im "$tmp/rgb.png" -type truecolor -compress lzw "$out/tiff/rgb_lzw.tif"
im "$tmp/rgb.png" -type truecolor -compress none -define tiff:endian=msb "$out/tiff/rgb_mm.tif"
convert "$tmp/rgb.png" -depth 16 -compress lzw "$out/tiff/rgb16_lzw.tif"
convert "$tmp/rgb.png" -type grayscale -depth 16 -compress none "$out/tiff/grey16.tif"
convert "$tmp/rgb.png" -depth 8 -interlace plane -compress rle "$out/tiff/planar_packbits.tif"
convert "$tmp/rgb.png" -alpha set -depth 8 -type GrayscaleAlpha -compress none "$out/tiff/grey_alpha.tif"

im "$tmp/rgb.png" -type palette -colors 200 "$out/pcx/c200.pcx"
im "$tmp/rgb.png" -type truecolor "$out/pcx/rgb24.pcx"
pngtopnm "$tmp/mono.png" | ppmtopcx 2>/dev/null >"$out/pcx/mono.pcx"
pngtopnm "$tmp/p16.png" | ppmtopcx -planes 4 2>/dev/null >"$out/pcx/planes4.pcx"

im "$tmp/rgb.png" -type truecolor -compress none "$out/targa/rgb24.tga"
im "$tmp/rgb.png" -type truecolor -compress RLE "$out/targa/rgb24_rle.tga"
im "$tmp/p16.png" -type palette -compress none "$out/targa/mapped.tga"
im "$tmp/rgb.png" -type grayscale -compress RLE "$out/targa/grey_rle.tga"
im "$tmp/rgb.png" -alpha set -type truecoloralpha "$out/targa/rgba32.tga"
/usr/bin/python3 -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).convert("LA").save(sys.argv[2], compression="tga_rle")' "$tmp/rgb.png" "$out/targa/grey_alpha_rle.tga"

/usr/bin/python3 ../tests/e2e/pic_scx_fixtures.py seeds "$tmp/ps"
cp "$tmp"/ps/pic/* "$out/pictor/"
cp "$tmp"/ps/scx/* "$out/colorix/"

pngtopnm "$tmp/p16.png" | ppmtoilbm 2>/dev/null >"$out/iff/plain.lbm"
pngtopnm "$tmp/p16.png" | ppmtoilbm -cmethod byterun1 2>/dev/null >"$out/iff/packed.lbm"
pngtopnm "$tmp/rgb.png" | ppmtoilbm -24force 2>/dev/null >"$out/iff/deep24.lbm"
pngtopnm "$tmp/rgb.png" | ppmtoilbm -ham6 2>/dev/null >"$out/iff/ham6.lbm"
pngtopnm "$tmp/rgb.png" | ppmtoilbm -ham8 2>/dev/null >"$out/iff/ham8.lbm"
/usr/bin/python3 ../tests/e2e/variant_fixtures.py iff-ehb "$out/iff/ehb.lbm"
printf '\000\005\000\002\000\000\000\000\203\007\002\005\006\000\000\000\201\011\200' >"$out/cut/rows.cut"
pbmmake -g 40 30 | pbmtomacp >"$out/macpaint/plain.mac" 2>/dev/null
printf '\001\020\040\060' >"$out/bif/small.bif"
head -c 640 /dev/zero | tr '\0' '\200' >"$out/bif/grey.bif"

# The viewer target: byte 0 the path and options, byte 1 the key count, the
# keys, then a GIF. Shown, then V B + - 2 1 / Alt X N; under /W, Enter at
# each pause.
for f in "$out"/gif/*.gif; do
  b="$(basename "$f")"
  { printf '\x00\x09\x0b\x09\x02\x03\x07\x06\x04\x18\x14'; cat "$f"; } >"$out/viewer/v_$b"
  { printf '\x01\x02\x00\x00'; cat "$f"; } >"$out/viewer/w_$b"
done
find "$out" -type f -empty -print -delete
du -sh "$out"
