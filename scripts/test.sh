#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, a short fuzzing run,
# then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
# A short fuzzing run of the GIF decoder on the seed corpus (longer runs by
# hand: build-fuzz/fuzz/gif_fuzz CORPUS_DIR -max_total_time=1200).
cmake -S . -B build-fuzz -DDORNEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DDORNEL_SDL=OFF \
  -DDORNEL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target gif_fuzz bmp_fuzz tiff_fuzz pictor_fuzz \
  colorix_fuzz viewer_fuzz iff_fuzz cut_fuzz macpaint_fuzz bif_fuzz pcx_fuzz targa_fuzz
seeds="$(mktemp -d)"
cp tests/fixtures/gif/*.gif "$seeds"/
[ -d ../shared/corpus/gif ] && find ../shared/corpus/gif -name '*.gif' -size -200k -exec cp {} "$seeds"/ \;
build-fuzz/fuzz/gif_fuzz "$seeds" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$seeds/" 2>&1 | tail -n 3
rm -rf "$seeds"
# The BMP, TIFF, PCX and Targa decoders, 15 s each, seeded with the peer
# files of their corpus sets.
for kind in bmp tiff pcx targa; do
  seeds="$(mktemp -d)"
  set="$kind"
  [ "$kind" = targa ] && set=tga
  [ -d "../shared/corpus/$set" ] && find "../shared/corpus/$set" -type f \( -iname '*.bmp' -o -iname '*.tif*' \
    -o -iname '*.pcx' -o -iname '*.tga' \) -size -200k -exec cp {} "$seeds"/ \;
  "build-fuzz/fuzz/${kind}_fuzz" "$seeds" -max_total_time=15 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$seeds/" 2>&1 | tail -n 3
  rm -rf "$seeds"
done
# The Pictor and ColoRIX decoders, 15 s each on hand-built seeds (longer runs
# by hand: build-fuzz/fuzz/pictor_fuzz DIR -max_total_time=1200).
seeds="$(mktemp -d)"
/usr/bin/python3 tests/e2e/pic_scx_fixtures.py seeds "$seeds"
for target in pictor:pic colorix:scx; do
  build-fuzz/fuzz/${target%%:*}_fuzz "$seeds/${target##*:}" -max_total_time=15 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$seeds/" 2>&1 | tail -n 3
done
rm -rf "$seeds"
# The viewing flow past the decoder: a GIF shown and the viewer driven by
# fuzzed keys, and fuzzed resume records (15 s here; longer runs by hand).
vseeds="$(mktemp -d)"
for f in tests/fixtures/gif/*.gif; do
  b="$(basename "$f")"
  # shown, then V B + - 2 1 / Alt X N; under /W, Enter at each pause
  { printf '\x00\x09\x0b\x09\x02\x03\x07\x06\x04\x18\x14'; cat "$f"; } >"$vseeds/v_$b"
  { printf '\x01\x02\x00\x00'; cat "$f"; } >"$vseeds/w_$b"
done
build-fuzz/fuzz/viewer_fuzz "$vseeds" -max_total_time=15 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$vseeds/" 2>&1 | tail -n 3
rm -rf "$vseeds"
# The IFF, CUT, MacPaint and BIF decoders: 15 seconds each, from a few seeds
# made with netpbm and by hand (longer runs by hand: see README).
seeds="$(mktemp -d)"
mkdir -p "$seeds"/iff "$seeds"/cut "$seeds"/macpaint "$seeds"/bif
pbmmake -g 13 7 | ppmtoppm | ppmtoilbm >"$seeds/iff/plain.lbm" 2>/dev/null
pbmmake -g 13 7 | ppmtoppm | ppmtoilbm -cmethod byterun1 >"$seeds/iff/packed.lbm" 2>/dev/null
[ -d ../shared/corpus/iff ] && find ../shared/corpus/iff -name '*.LBM' -exec cp {} "$seeds"/iff/ \;
printf '\000\005\000\002\000\000\000\000\203\007\002\005\006\000\000\000\201\011\200' >"$seeds/cut/rows.cut"
pbmmake -g 40 30 | pbmtomacp >"$seeds/macpaint/plain.mac" 2>/dev/null
printf '\001\020\040\060' >"$seeds/bif/small.bif"
for t in iff cut macpaint bif; do
  build-fuzz/fuzz/${t}_fuzz "$seeds/$t" -max_total_time=15 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$seeds/" 2>&1 | tail -n 1
done
rm -rf "$seeds"

cmake -S . -B build-asan -DDORNEL_SANITIZE=ON -DDORNEL_BENCH=OFF -DDORNEL_SDL=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$(nproc)"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$(nproc)" -L unit)
# The end-to-end chains that once reached freed memory or overran a buffer,
# against the sanitized dornex.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -L e2e_sanitized)
