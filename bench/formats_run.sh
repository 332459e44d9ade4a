#!/bin/bash
# Whole runs side by side on 1024 x 768 pictures of the everyday formats:
# DORNEL showing each headless at its own size (/A) and exiting, against
# netpbm, ImageMagick and Pillow decoding the same file. Medians of N timed
# runs after a warm-up, and each time as a ratio to DORNEL's (above 1.00x:
# the peer is slower). A format DORNEL cannot show yet is reported, not timed.
# usage: bench/formats_run.sh DORNEX [N]
set -euo pipefail
DORNEX="$(realpath "$1")"
N="${2:-7}"
PY=/usr/bin/python3
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# One photograph-like picture in true colour, and its 256-colour version.
convert -size 1024x768 plasma:fractal -blur 0x1 -depth 8 TRUE.PPM
convert TRUE.PPM -colors 256 INDEX.PNG
convert INDEX.PNG -type Palette PCX8.PCX
convert TRUE.PPM -type TrueColor PCX24.PCX
convert INDEX.PNG -type Palette BMP3:BMP8.BMP
convert INDEX.PNG -type Palette -compress RLE BMP3:BMPRLE8.BMP
convert TRUE.PPM -compress None TGA24.TGA
convert TRUE.PPM -compress RLE TGARLE.TGA
convert TRUE.PPM -compress LZW TIFLZW.TIF
convert TRUE.PPM -compress None TIFRAW.TIF

median() {  # the median of N runs of "$@", in milliseconds
  "$@" >/dev/null 2>&1 || true
  local times=()
  for _ in $(seq "$N"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((N + 1) / 2))p" | awk '{printf "%.2f", $1 / 1000}'
}
cpu_median() {  # the median CPU time (user + system) of N runs of "$@", in milliseconds
  local times=()
  for _ in $(seq "$N"); do
    times+=($(/usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%d", ($1 + $2) * 1000}'))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((N + 1) / 2))p"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2fx", a / b; else printf "-" }'; }

# dornex's whole run includes the key-script player's pacing (it hands the
# Escape key over only once the program has waited for input a while); the
# "cpu" column is dornex's own CPU time (user + system) for the same run.
printf '%-26s %9s %9s %9s %9s %9s %9s  %s\n' "file (median of $N, ms)" dornex "dx cpu" netpbm magick pillow fastest "dornex vs fastest peer"
for spec in "PCX8.PCX:pcxtoppm" "PCX24.PCX:pcxtoppm" "BMP8.BMP:bmptopnm" "BMPRLE8.BMP:bmptopnm" \
            "TGA24.TGA:tgatoppm" "TGARLE.TGA:tgatoppm" "TIFLZW.TIF:tifftopnm" "TIFRAW.TIF:tifftopnm"; do
  f="${spec%%:*}"; tool="${spec##*:}"
  rm -f s.png
  "$DORNEX" --host=headless --state=none --keys='{Shot s.png}{Esc}' /A "$f" /Z >/dev/null 2>&1 || true
  if ! file s.png 2>/dev/null | grep -q '1024 x 768'; then
    printf '%-26s %s\n' "$f" "not shown at 1024x768 by this build: not timed"
    continue
  fi
  d=$(median "$DORNEX" --host=headless --state=none --keys='{Esc}' /A "$f")
  dc=$(cpu_median "$DORNEX" --host=headless --state=none --keys='{Esc}' /A "$f")
  p1=$(median sh -c "$tool $f >/dev/null")
  p2=$(median sh -c "convert $f ppm:- >/dev/null")
  p3=$(median $PY -c "from PIL import Image; Image.open('$f').load()")
  best=$(printf '%s\n' "$p1" "$p2" "$p3" | sort -n | head -n 1)
  printf '%-26s %9s %9s %9s %9s %9s %9s  %s\n' "$f" "$d" "$dc" "$p1" "$p2" "$p3" "$best" "$(ratio "$best" "$d") (dornex is $(ratio "$d" "$best") the fastest peer's time)"
done
