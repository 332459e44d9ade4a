#!/usr/bin/env bash
# The browser tests: bash tests/web/run.sh DORNEX SOURCE_DIR [--build asyncify] [--out DIR] [CASE...]
# Drives build-web/site/ (scripts/web.sh build) in Debian's headless Chromium
# and compares it with DORNEX. Exits 77 (skipped) when the page is not built.
# The page's screens are left in build-web/webtest/ (or --out DIR) for looking at.
set -euo pipefail
DORNEX="$(realpath "$1")"
SRC="$(realpath "$2")"
shift 2
SITE="$SRC/build-web/site"
if [ ! -f "$SITE/index.html" ] || [ ! -f "$SITE/dornel.wasm" ] || [ ! -f "$SITE/dornel-jspi.wasm" ]; then
  echo "SKIP: no page in $SITE (scripts/web.sh build makes it)"
  exit 77
fi
for tool in /usr/bin/chromium node npm; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/test.sh installs it)"; exit 77; }
done
cd "$SRC/tests/web"
# puppeteer-core alone: nothing downloads a browser.
export PUPPETEER_SKIP_DOWNLOAD=1
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.dornel-lock; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.dornel-lock
fi
exec node run.js --dornex "$DORNEX" --site "$SITE" --tests "$SRC/tests" --out "$SRC/build-web/webtest" "$@"
