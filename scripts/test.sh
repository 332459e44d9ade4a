#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the web page in a
# browser, a short fuzzing run, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's time, on standard error when it ends.
stage_start=$SECONDS
stage() {
  echo "test.sh: $1 took $((SECONDS - stage_start)) s" >&2
  stage_start=$SECONDS
}
scripts/setup.sh
stage "setting up and the normal build"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
(cd build && ctest --output-on-failure -j"$(nproc)" -LE web)
stage "the normal build's tests"
# The web page: emscripten builds it into build-web/site, and Debian's
# headless Chromium drives it against the native dornex (tests/web).
source scripts/install_missing.sh
web_packages=(emscripten chromium nodejs)
command -v npm >/dev/null || web_packages+=(npm)
install_missing "${web_packages[@]}"
scripts/web.sh build
stage "the web build"
(cd build && ctest --output-on-failure -L web)
stage "the browser tests"
# The fuzz stage: every target's saved regression inputs replayed under the
# sanitizers, then a bounded exploration from the seeds in fuzz/seeds (60 s
# for GIF, 15 s for each other target; fuzz/run.sh says what fails it).
cmake -S . -B build-fuzz -DDORNEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DDORNEL_SDL=OFF \
  -DDORNEL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target gif_fuzz bmp_fuzz tiff_fuzz pictor_fuzz \
  colorix_fuzz viewer_fuzz iff_fuzz cut_fuzz macpaint_fuzz bif_fuzz pcx_fuzz targa_fuzz
stage "the fuzz build"
fuzz/run.sh build-fuzz 60 15
stage "fuzzing"

cmake -S . -B build-asan -DDORNEL_SANITIZE=ON -DDORNEL_BENCH=OFF -DDORNEL_SDL=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build-asan -j"$(nproc)"
stage "the sanitizer build"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$(nproc)" -L unit)
stage "the unit tests under the sanitizers"
# The end-to-end chains that once reached freed memory or overran a buffer,
# against the sanitized dornex.
# (its time is the rest of the run: ctest's summary stays the last line).
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -L e2e_sanitized)
