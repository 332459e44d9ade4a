#!/bin/bash
# Whole runs side by side on one 1024 x 768 256-colour GIF: DORNEL showing it
# headless at 1024 x 768 (/A) and exiting, against netpbm, ImageMagick and
# Pillow decoding it. Medians of N timed runs after a warm-up.
# usage: bench/whole_run.sh DORNEX [N]
set -euo pipefail
DORNEX="$(realpath "$1")"
source "$(dirname "$(realpath "$0")")/timing.sh"
N="${2:-7}"
PY=/usr/bin/python3
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
convert -size 1024x768 plasma:fractal -blur 0x2 -colors 256 PLASMA.GIF

median() {  # the median of N runs of "$@", in milliseconds
  median_us "$@" | awk '{printf "%.2f", $1 / 1000}'
}

"$DORNEX" --host=headless --state=none --keys='{Shot s.png}{Esc}' /A PLASMA.GIF /Z >/dev/null
file s.png | grep -q '1024 x 768' || { echo "DORNEL did not show it at 1024x768: $(file s.png)"; exit 1; }

dornel=$(median "$DORNEX" --host=headless --state=none --keys='{Esc}' /A PLASMA.GIF)
giftopnm=$(median sh -c 'giftopnm PLASMA.GIF >/dev/null')
magick=$(median sh -c 'convert PLASMA.GIF ppm:- >/dev/null')
pillow=$(median $PY -c 'from PIL import Image; Image.open("PLASMA.GIF").load()')
# Pillow's decode alone: the median of N loads inside one interpreter.
pillow_loop=$($PY - "$N" <<'PYEOF'
import sys, time, statistics
from PIL import Image
Image.open("PLASMA.GIF").load()
t = []
for _ in range(int(sys.argv[1])):
    t0 = time.perf_counter(); Image.open("PLASMA.GIF").load(); t.append(time.perf_counter() - t0)
print("%.2f" % (statistics.median(t) * 1000))
PYEOF
)
printf '%-34s %9s %12s\n' "run (median of $N)" "ms" "vs DORNEL"
for row in "dornex headless /A:$dornel" "giftopnm:$giftopnm" "convert to PPM:$magick" \
           "python3 Pillow load:$pillow" "Pillow load (in-process):$pillow_loop"; do
  label="${row%%:*}"; ms="${row##*:}"
  printf '%-34s %9s %12s\n' "$label" "$ms" "$(awk -v a="$ms" -v b="$dornel" 'BEGIN{printf "%.2fx", a / b}')"
done
