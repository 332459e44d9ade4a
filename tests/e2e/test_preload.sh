# Pictures decoded into memory (a slideshow decodes the next picture while
# the current one is shown) look exactly as pictures drawn directly: every
# file type, a picture smaller than the screen and one larger, in 256-colour,
# planar 16-colour, locked and hi-colour modes. One-picture slide files
# against direct runs with the options a show implies (/A unless a mode is
# locked, /Z).
source "$(dirname "$0")/lib.sh"

# make_pair EXT COLOURS PREFIX [CONVERT OPTIONS]: the small (260 x 180) and
# large (700 x 500) picture of a kind, as S<colours>.<ext> and L<colours>.<ext>;
# PREFIX names ImageMagick's output format where the extension does not.
make_pair() {
  local ext="$1" colours="$2" prefix="$3"
  shift 3
  local reduce=(-colors "$colours")
  [ "$colours" = 24 ] && reduce=()
  convert -size 260x180 plasma:fractal "${reduce[@]}" "$@" "${prefix}S$colours.$ext"
  convert -size 700x500 plasma:fractal "${reduce[@]}" "$@" "${prefix}L$colours.$ext"
}
make_pair gif 256 ""
make_pair gif 16 ""
make_pair bmp 256 BMP3: -type palette
make_pair bmp 16 BMP3: -type palette
make_pair tif 256 "" -type palette
make_pair tif 16 "" -type palette -compress lzw
make_pair pcx 256 "" -type palette
make_pair tga 256 "" -type palette
# True colour: in a hi-colour mode (auto, /M21 of 2 bytes a pixel, /M41 of
# 3), reduced to the palette in the others. The large picture at 3 bytes a
# pixel in an 800 x 600 mode does not fit conventional memory: the show
# draws it directly instead, which must look the same. BMP and TIFF with
# 8-bit samples (BMP3: the header DORNEL reads); a TIFF with LZW as well.
make_pair tga 24 "" -type truecolor
make_pair pcx 24 "" -type truecolor
make_pair bmp 24 BMP3: -depth 8 -type truecolor
make_pair tif 24 "" -depth 8 -type truecolor -compress none
convert -size 260x180 plasma:fractal -depth 8 -type truecolor -compress lzw SZ24.tif
convert -size 700x500 plasma:fractal -depth 8 -type truecolor -compress lzw LZ24.tif
# The retro types, written by DORNEL's own writers from the 256-colour GIFs
# (a CUT keeps its PAL file beside it under the same name); PBM is the IFF
# writer's chunky variant.
for format in lbm lbm:pbm cut pic scx; do
  tag=${format##*:}
  mkdir "w_$tag"
  "$DORNEX" --convert="$format" --out="w_$tag" S256.gif L256.gif 2>/dev/null || fail "writing $format"
  for f in w_"$tag"/*; do
    mv "$f" "$tag-$(basename "$f")"
  done
done

pictures=$(ls S*.* L*.* *-*.* | grep -v '\.pal$')
[ "$(echo "$pictures" | wc -l)" -ge 36 ] || fail "fixtures: $pictures"
# The slide file names DOS files: a longer host name is not found by it.
for f in $pictures; do
  [[ "$f" =~ ^[^.]{1,8}\.[^.]{1,3}$ ]] || fail "$f is not a DOS name: a slide file cannot name it"
done
for opts in "" "/M3" "/E" "/E /M12" "/M21" "/M41"; do
  auto=/A
  case "$opts" in *M*) auto= ;; esac
  for f in $pictures; do
    # The hi-colour classes only for true-colour pictures.
    case "$opts $f" in /M[24]1\ *24.*) ;; /M[24]1\ *) continue ;; esac
    printf '%s\r\n' "$f" >ONE.SLD
    run_dornex --keys="{Wait 1}{Shot mem.png}{Esc}" $opts /@ONE
    run_dornex --keys="{Shot direct.png}{Esc}" $auto /Z $opts "$f"
    [ -e mem.png ] && [ -e direct.png ] || { fail "$f '$opts': no screenshot"; continue; }
    [ "$(compare -metric AE mem.png direct.png null: 2>&1)" = 0 ] ||
      fail "$f with '$opts': the memory copy differs from direct drawing"
    rm -f mem.png direct.png
  done
done
finish
