#!/bin/bash
# Whole conversions side by side on one 1024 x 768 256-colour GIF: DORNEL
# starting headless, showing it at 1024 x 768 (/A), writing it with a viewer
# key and exiting, against netpbm, ImageMagick and Pillow converting the same
# GIF to the same format. Medians of N timed runs after a warm-up; the
# ratio is the peer's time over DORNEL's (above 1: DORNEL is faster).
# usage: bench/writers_run.sh DORNEX [N]
set -euo pipefail
DORNEX="$(realpath "$1")"
source "$(dirname "$(realpath "$0")")/timing.sh"
N="${2:-5}"
PY=/usr/bin/python3
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
convert -size 1024x768 plasma:fractal -blur 0x2 -colors 256 PLASMA.GIF

median() {  # the median of N runs of "$@", in milliseconds
  median_us "$@" | awk '{printf "%.2f", $1 / 1000}'
}

# dornel KEYS OUTPUT: one run that removes the last output first.
dornel() {
  median sh -c "rm -f $2; \"$DORNEX\" --host=headless --state=none --keys='$1' /A PLASMA.GIF"
}

"$DORNEX" --host=headless --state=none --keys='{Shot s.png}{Esc}' /A PLASMA.GIF >/dev/null
file s.png | grep -q '1024 x 768' || { echo "DORNEL did not show it at 1024x768: $(file s.png)"; exit 1; }

pillow() {  # FORMAT EXT
  median $PY -c "from PIL import Image; Image.open('PLASMA.GIF').save('peer.$2', '$1')"
}

row() {  # LABEL MS DORNEL_MS
  printf '  %-30s %9s %9s\n' "$1" "$2" "$(awk -v a="$2" -v b="$3" 'BEGIN{printf "%.2fx", a / b}')"
}

printf '%-32s %9s %9s\n' "whole conversion (median of $N)" "ms" "ratio"
report() {  # FORMAT DORNEL_KEYS OUTPUT then peer lines LABEL|COMMAND
  local format="$1" keys="$2" out="$3"
  shift 3
  local d
  d=$(dornel "$keys" "$out")
  [ -f "${out%% *}" ] || { echo "$format: DORNEL wrote no ${out%% *}"; exit 1; }
  echo "$format"
  row "dornex /A, key ${keys:0:1}" "$d" "$d"
  local peer
  for peer in "$@"; do
    row "${peer%%|*}" "$(median sh -c "${peer#*|}")" "$d"
  done
}

report GIF 'GYYOUT{Enter}{Esc}' OUT.GIF \
  "giftopnm+pamtogif|giftopnm PLASMA.GIF | pamtogif > peer.gif" \
  "convert to GIF|convert PLASMA.GIF peer.gif" \
  "Pillow save GIF|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').save('peer.gif')\""
report "BMP (RLE8)" 'WYY{Esc}' PLASMA.BMP \
  "giftopnm+ppmtobmp|giftopnm PLASMA.GIF | ppmtobmp > peer.bmp" \
  "convert to BMP (RLE8)|convert PLASMA.GIF -compress RLE BMP3:peer.bmp" \
  "Pillow save BMP|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').save('peer.bmp')\""
report "BMP" 'WYN{Esc}' PLASMA.BMP \
  "giftopnm+ppmtobmp|giftopnm PLASMA.GIF | ppmtobmp > peer.bmp" \
  "convert to BMP|convert PLASMA.GIF BMP3:peer.bmp" \
  "Pillow save BMP|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').save('peer.bmp')\""
report "IFF ILBM (ByteRun1)" 'DYNY{Esc}' PLASMA.LBM \
  "giftopnm+ppmtoilbm|giftopnm PLASMA.GIF | ppmtoilbm -compress > peer.lbm"
report "Dr. Halo CUT and PAL" 'CYY{Esc}' "PLASMA.CUT PLASMA.PAL"
report "Pictor" 'PY{Esc}' PLASMA.PIC
report "ColoRIX" 'RY{Esc}' PLASMA.SCO
report "TIFF (8-bit palette)" 'SYN{Esc}' PLASMA.TIF \
  "giftopnm+pamtotiff|giftopnm PLASMA.GIF | pamtotiff -none > peer.tif" \
  "convert to TIFF|convert PLASMA.GIF -compress None -type Palette peer.tif" \
  "Pillow save TIFF|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').save('peer.tif')\""
report "TIFF (24-bit)" 'SYY{Esc}' PLASMA.TIF \
  "giftopnm+pamtotiff -truecolor|giftopnm PLASMA.GIF | pamtotiff -none -truecolor > peer.tif" \
  "convert to TIFF|convert PLASMA.GIF -compress None -type TrueColor peer.tif" \
  "Pillow save TIFF|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').convert('RGB').save('peer.tif')\""
report "PCX (256 colours)" 'ZYN{Esc}' PLASMA.PCX \
  "giftopnm+ppmtopcx -8bit|giftopnm PLASMA.GIF | ppmtopcx -8bit > peer.pcx" \
  "convert to PCX|convert PLASMA.GIF peer.pcx" \
  "Pillow save PCX|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').save('peer.pcx')\""
report "PCX (24-bit)" 'ZYY{Esc}' PLASMA.PCX \
  "giftopnm+ppmtopcx -24bit|giftopnm PLASMA.GIF | ppmtopcx -24bit > peer.pcx" \
  "convert to PCX (24-bit)|convert PLASMA.GIF -type TrueColor PCX:peer.pcx" \
  "Pillow save PCX (RGB)|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').convert('RGB').save('peer.pcx')\""
report "Targa 24 (RLE)" 'TYYY{Esc}' PLASMA.TGA \
  "giftopnm+ppmtotga -rgb|giftopnm PLASMA.GIF | ppmtotga -rgb > peer.tga" \
  "convert to TGA (RLE)|convert PLASMA.GIF -type TrueColor -compress RLE TGA:peer.tga" \
  "Pillow save TGA (RGB, RLE)|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').convert('RGB').save('peer.tga', compression='tga_rle')\""
report "Targa 24" 'TYYN{Esc}' PLASMA.TGA \
  "giftopnm+ppmtotga -rgb -norle|giftopnm PLASMA.GIF | ppmtotga -rgb -norle > peer.tga" \
  "convert to TGA|convert PLASMA.GIF -type TrueColor -compress None TGA:peer.tga" \
  "Pillow save TGA (RGB)|$PY -c \"from PIL import Image; Image.open('PLASMA.GIF').convert('RGB').save('peer.tga')\""
# No peer writes 16-bit true-colour Targa.
report "Targa 16 (RLE)" 'TYNY{Esc}' PLASMA.TGA
