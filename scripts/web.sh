#!/usr/bin/env bash
# DORNEL's web page: installs Debian's emscripten when it is missing, builds
# the page into build-web/site/ (index.html, dornel-jspi.js and .wasm,
# dornel.js and .wasm for browsers without WebAssembly.Suspending) and
# serves that folder on 127.0.0.1, printing the address to open.
#
#   scripts/web.sh            build, then serve on 127.0.0.1:${PORT:-8080}
#   scripts/web.sh build      only build
#
# Nothing is downloaded at build time: the page draws on a canvas of its own
# (no emscripten port is used).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-serve}" in
  build | serve) ;;
  *) echo "usage: scripts/web.sh [build]" >&2; exit 2 ;;
esac

packages=(emscripten cmake make python3)
source scripts/install_missing.sh
install_missing "${packages[@]}"

# Debian's emscripten finds its JavaScript modules (acorn) there, also when
# the node first on PATH is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# ccache keeps the compiled files between builds, as for the native build.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -DDORNEL_WEB=ON -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build build-web -j"$(nproc)"
site="$PWD/build-web/site"
echo "built $site: $(stat -c %s "$site/dornel-jspi.wasm") bytes of WebAssembly and $(stat -c %s "$site/dornel-jspi.js") of script" \
  "($(stat -c %s "$site/dornel.wasm") and $(stat -c %s "$site/dornel.js") for browsers without WebAssembly.Suspending)"
[ "${1:-serve}" = build ] && exit 0

port="${PORT:-8080}"
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
echo "DORNEL: open http://127.0.0.1:$port/ (a picture: http://127.0.0.1:$port/?open=NAME.GIF with NAME.GIF in $site)"
exec "$python" -m http.server "$port" --bind 127.0.0.1 --directory "$site"
