#!/bin/bash
# An archive converted to PNG, side by side in one run: DORNEL's
# --convert=png --jobs=J over COUNT pictures of mixed types (GIF, PCX, BMP,
# TIFF, Targa; palette and true colour) and sizes (a third 1024 x 768 or
# larger), against ImageMagick's convert and netpbm pipes (giftopnm |
# pnmtopng and the like) over the same files, each peer also J files at a
# time. Prints the wall time, files a second and the PNG bytes of each, the
# throughput against the faster peer (goal: 2x or more) and DORNEL's bytes
# against ImageMagick's (goal: at most 5% more). Every PNG of DORNEL's is
# checked against Pillow's decode of its file.
# usage: bench/archive_run.sh DORNEX [COUNT] [JOBS]
set -euo pipefail
DORNEX="$(realpath "$1")"
COUNT="${2:-500}"
JOBS="${3:-2}"
PY=/usr/bin/python3
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# Six scenes of smooth colour with a little grain; every picture is a part
# of one, in a type and depth chosen in turn.
mkdir in
$PY - "$COUNT" <<'PYEOF'
import random, sys
from PIL import Image
count = int(sys.argv[1])
random.seed(19)
scenes = []
for s in range(6):
    seed = Image.frombytes("RGB", (24, 18), bytes(random.randrange(256) for _ in range(24 * 18 * 3)))
    smooth = seed.resize((1600, 1200), Image.BICUBIC)
    grain = Image.effect_noise((1600, 1200), 12).convert("RGB")
    scenes.append(Image.blend(smooth, grain, 0.08))
small = [(320, 200), (640, 480), (400, 300), (800, 600), (512, 384), (720, 540)]
large = [(1024, 768), (1280, 1024), (1600, 1200)]
kinds = ["gif", "pcx8", "bmp8", "tif8", "tga8", "bmp24", "tga24", "tif24", "pcx24", "gif16", "bmp4", "tifgrey"]
for i in range(count):
    kind = kinds[i % len(kinds)]
    big = i % 3 == 0
    w, h = large[(i // 3) % len(large)] if big else small[i % len(small)]
    scene = scenes[i % 6]
    x0, y0 = (i * 37) % (1600 - w + 1), (i * 53) % (1200 - h + 1)
    im = scene.crop((x0, y0, x0 + w, y0 + h))
    name = "in/p%03d" % i
    if kind in ("gif", "pcx8", "bmp8", "tif8", "tga8"):
        im = im.quantize(256)
    elif kind in ("gif16", "bmp4"):
        im = im.quantize(16)
    elif kind == "tifgrey":
        im = im.convert("L")
    ext = {"gif": "gif", "gif16": "gif", "pcx8": "pcx", "pcx24": "pcx", "bmp8": "bmp", "bmp4": "bmp",
           "bmp24": "bmp", "tif8": "tif", "tif24": "tif", "tifgrey": "tif", "tga8": "tga", "tga24": "tga"}[kind]
    if ext == "tif":
        im.save(name + ".tif", compression="tiff_lzw")
    elif kind == "bmp4":
        # Pillow writes 8 bits a pixel; ImageMagick writes the 4-bit file.
        im.save(name + "_4.png")
    else:
        im.save(name + "." + ext)
PYEOF
for f in in/*_4.png; do convert "$f" -colors 16 BMP3:"${f%_4.png}.bmp" && rm "$f"; done
ls in | wc -l | grep -qx "$COUNT" || { echo "made $(ls in | wc -l) pictures, not $COUNT"; exit 1; }
large=$(for f in in/*; do identify -format '%w %h\n' "$f"; done | awk '$1 * $2 >= 1024 * 768' | wc -l)

now() { date +%s%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", (b - a) / 1e9}'; }

mkdir dornel magick netpbm
t0=$(now)
"$DORNEX" --convert=png --out=dornel --jobs="$JOBS" in/* 2>dornel.log || { grep -v ': written' dornel.log; exit 1; }
t1=$(now)
ls in | xargs -P "$JOBS" -I{} sh -c 'convert "in/$1" "magick/${1%.*}.png"' _ {}
t2=$(now)
ls in | xargs -P "$JOBS" -I{} sh -c '
  f="$1"; out="netpbm/${f%.*}.png"
  case "$f" in
    *.gif) giftopnm "in/$f" | pnmtopng >"$out" ;;
    *.pcx) pcxtoppm "in/$f" | pnmtopng >"$out" ;;
    *.bmp) bmptopnm "in/$f" | pnmtopng >"$out" ;;
    *.tif) tifftopnm "in/$f" | pnmtopng >"$out" ;;
    *.tga) tgatoppm "in/$f" | pnmtopng >"$out" ;;
  esac 2>/dev/null' _ {}
t3=$(now)

# Every DORNEL PNG holds the picture: pixel for pixel Pillow's decode of the
# file. (ImageMagick's own PNGs differ for some: it leaves bottom-up Targa
# upside down and reads the 16-bit colour map of a palette TIFF one step
# darker in places.)
$PY - <<'PYEOF'
import os, sys
from PIL import Image
bad = []
for name in sorted(os.listdir("in")):
    a = Image.open("dornel/" + name.rsplit(".", 1)[0] + ".png").convert("RGB")
    b = Image.open("in/" + name).convert("RGB")
    if a.size != b.size or a.tobytes() != b.tobytes():
        bad.append(name)
if bad:
    print("DORNEL's PNG differs from Pillow's decode for %d pictures: %s" % (len(bad), " ".join(bad[:10])))
    sys.exit(1)
PYEOF

bytes() { du -cb "$1"/*.png | tail -1 | cut -f1; }
d=$(elapsed "$t0" "$t1") m=$(elapsed "$t1" "$t2") n=$(elapsed "$t2" "$t3")
db=$(bytes dornel) mb=$(bytes magick) nb=$(bytes netpbm)
echo "$COUNT pictures ($large of them 1024 x 768 or larger), $JOBS at a time; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-36s %9s %10s %12s\n' "converter" "seconds" "files/s" "PNG bytes"
for row in "dornex --convert=png --jobs=$JOBS:$d:$db" "ImageMagick convert:$m:$mb" "netpbm xtopnm | pnmtopng:$n:$nb"; do
  IFS=: read -r label s b <<<"$row"
  printf '%-36s %9s %10s %12s\n' "$label" "$s" "$(awk -v s="$s" -v c="$COUNT" 'BEGIN{printf "%.1f", c / s}')" "$b"
done
fastest=$(awk -v m="$m" -v n="$n" 'BEGIN{print (m < n) ? m : n}')
awk -v d="$d" -v f="$fastest" 'BEGIN{r = f / d; printf "throughput against the faster peer: %.2fx (goal 2x: %s)\n", r, (r >= 2) ? "met" : "NOT met"}'
awk -v d="$db" -v m="$mb" 'BEGIN{r = 100 * (d - m) / m; printf "PNG bytes against ImageMagick: %+.1f%% (goal at most +5%%: %s)\n", r, (r <= 5) ? "met" : "NOT met"}'
