#!/bin/bash
# The web page against the native program on one 1024 x 768 256-colour GIF
# (the picture of whole_run.sh): page load to the picture on the canvas in
# Debian's headless Chromium, N repetitions, beside the median of N native
# headless runs (dornex --host=headless /A GIF); then the page's file sizes;
# then the same for the page's build with ASYNCIFY.
# DORNEL_SITE: another built site than build-web/site.
# usage: bench/web_run.sh DORNEX [N]   (after scripts/web.sh build)
# DORNEL_CHROMIUM_FLAGS adds Chromium flags, e.g. --js-flags=--no-wasm-lazy-compilation
# (every function of the .wasm compiled before the program starts).
set -euo pipefail
DORNEX="$(realpath "$1")"
HERE="$(dirname "$(realpath "$0")")"
SRC="$(dirname "$HERE")"
SITE="${DORNEL_SITE:-$SRC/build-web/site}"
source "$HERE/timing.sh"
N="${2:-5}"
[ -f "$SITE/dornel.wasm" ] || { echo "no page in $SITE: run scripts/web.sh build first"; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
convert -size 1024x768 plasma:fractal -blur 0x2 -colors 256 BIG.GIF

"$DORNEX" --host=headless --state=none --shot=native.png /A BIG.GIF >/dev/null 2>&1 || true
file native.png | grep -q '1024 x 768' || { echo "DORNEL did not show it at 1024x768: $(file native.png)"; exit 1; }
# The run the page is measured against: decode, show, and end at the wait.
native_us=$(median_us "$DORNEX" --host=headless --state=none /A BIG.GIF)

cd "$SRC/tests/web"
export PUPPETEER_SKIP_DOWNLOAD=1
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error
native_ms=$(awk -v u="$native_us" 'BEGIN{print u / 1000}')
# The build Chromium takes (no ASYNCIFY), then the other browsers' build.
node "$HERE/web_run.js" "$SITE" "$WORK" "$native_ms" "$N"
echo
node "$HERE/web_run.js" "$SITE" "$WORK" "$native_ms" "$N" asyncify
