# Resume across runs, as a user chains them: a run with /R leaves its picture
# on the kept screen and writes "picdata" in the current directory; a later
# run with /C works on that screen with the viewer keys; /L shows another file
# over the screen without setting a mode. Each scenario has its own directory
# (for "picdata") and its own kept screen shared by its runs.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"

convert -size 320x200 plasma:fractal -colors 256 big.gif
# A piece of the big picture: its colours are all on the big one's palette,
# so /L (which keeps the palette on the screen and maps to it) shows it exactly.
convert big.gif -crop 100x60+50+40 +repage small.gif

# run_in DIR ARGS...: dornex in DIR (drive C:) with DIR's own kept screen;
# sets $status, output in DIR/stdout.
run_in() {
  local dir="$1"
  shift
  mkdir -p "$dir"
  [ -e "$dir/BIG.GIF" ] || cp "$WORK/big.gif" "$dir/BIG.GIF"
  [ -e "$dir/SMALL.GIF" ] || cp "$WORK/small.gif" "$dir/SMALL.GIF"
  set +e
  (cd "$dir" && "$DORNEX" --host=headless --state="$dir/screen.state" "$@" >stdout 2>stderr)
  status=$?
  set -e
}

# The resume file as written by DOS (upper-case on the host).
picdata() {
  local f
  for f in "$1/PICDATA" "$1/picdata"; do
    if [ -e "$f" ]; then
      echo "$f"
      return
    fi
  done
}

# field FILE FORMAT OFFSET: one little-endian field of the resume record.
field() {
  $PY -c 'import struct,sys; print(struct.unpack_from(sys.argv[2], open(sys.argv[1],"rb").read(), int(sys.argv[3]))[0])' "$@"
}
# The NUL-terminated file name at offset 52.
record_name() {
  $PY -c 'import sys; d=open(sys.argv[1],"rb").read(); print(d[52:102].split(b"\0")[0].decode())' "$1"
}

# check_r DIR NAME W H MX MY: the /R run of DIR ended well and wrote its record.
check_r() {
  local dir="$1" name="$2" w="$3" h="$4" mx="$5" my="$6"
  [ "$status" -eq 0 ] || fail "$dir /R $name: exit status $status"
  [ ! -s "$dir/stdout" ] || fail "$dir /R $name: printed '$(cat "$dir/stdout")' (no banner under /R)"
  local pd
  pd="$(picdata "$dir")"
  if [ -z "$pd" ]; then
    fail "$dir /R $name: no picdata written"
    return
  fi
  [ "$(stat -c %s "$pd")" -eq 102 ] || fail "$dir: picdata is $(stat -c %s "$pd") bytes, not 102"
  [ "$(field "$pd" '<H' 2)" -eq "$w" ] || fail "$dir: picdata screen_width $(field "$pd" '<H' 2), expected $w"
  [ "$(field "$pd" '<H' 0)" -eq "$h" ] || fail "$dir: picdata screen_height $(field "$pd" '<H' 0), expected $h"
  [ "$(field "$pd" '<h' 20)" -eq "$mx" ] || fail "$dir: picdata margin_x $(field "$pd" '<h' 20), expected $mx"
  [ "$(field "$pd" '<h' 22)" -eq "$my" ] || fail "$dir: picdata margin_y $(field "$pd" '<h' 22), expected $my"
  case "$(record_name "$pd")" in
    *"$name") ;;
    *) fail "$dir: picdata names '$(record_name "$pd")', expected ...$name" ;;
  esac
}

# 1. /R then /C: the second run starts on the first one's picture, and the
# viewer keys work on it (V inverts the first 16 colours).
D="$WORK/c"
run_in "$D" --shot="$D/r.png" /R /Z BIG.GIF
check_r "$D" BIG.GIF 320 200 0 0
out="$($PY "$COMPARE" check "$D/r.png" big.gif --size 320x200)" || fail "/R picture: $out"
run_in "$D" --keys='{Shot a.png}V{Shot b.png}{Esc}' /C
[ "$status" -eq 0 ] || fail "/C: exit status $status"
grep -q "^DORNEL ver 6.1" "$D/stdout" || fail "/C: no banner at the end: '$(cat "$D/stdout")'"
$PY "$COMPARE" same "$D/a.png" "$D/r.png" >/dev/null || fail "/C: the screen is not the /R picture"
$PY "$COMPARE" differ "$D/a.png" "$D/b.png" >/dev/null || fail "/C: V changed nothing"
# The resume file is never deleted by a reader: a second /C works as well
# (the kept screen is in text mode now, but the record is still there).
[ -n "$(picdata "$D")" ] || fail "/C deleted picdata"

# 2. /R then /L: the small picture is drawn centred over the kept screen
# without a mode set; outside its rectangle the first picture stays.
D="$WORK/l"
run_in "$D" --shot="$D/r.png" /R /Z BIG.GIF
check_r "$D" BIG.GIF 320 200 0 0
run_in "$D" --keys='{Shot l.png}{Esc}' /L /Z SMALL.GIF
[ "$status" -eq 0 ] || fail "/L: exit status $status"
out="$($PY "$COMPARE" check "$D/l.png" small.gif --size 320x200)" || fail "/L small picture: $out"
echo "/L: $out"
$PY - "$D/r.png" "$D/l.png" <<'PYEOF' || fail "/L: the first picture did not stay outside the small one"
import sys
from PIL import Image
first = Image.open(sys.argv[1]).convert("RGB").load()
shot = Image.open(sys.argv[2]).convert("RGB").load()
bad = [(x, y) for y in range(200) for x in range(320)
       if not (110 <= x < 210 and 70 <= y < 130) and first[x, y] != shot[x, y]]
if bad:
    print("%d pixels outside the small picture changed, first at %s" % (len(bad), bad[0]))
    sys.exit(1)
PYEOF

# 3. /R with /X /Y margins: recorded in picdata. A later /C takes the stored
# margins, unless /X and /Y come before /C (/C stops reading arguments). The
# margins are seen through B: it re-reads the rows of the picture's rectangle
# at the margins and writes them back through the grey mapping, so only with
# the right margins does the whole picture turn grey.
D="$WORK/m"
run_in "$D" --shot="$D/r.png" /R /Z /X10 /Y20 SMALL.GIF
check_r "$D" SMALL.GIF 320 200 10 20
out="$($PY "$COMPARE" at "$D/r.png" small.gif 10 20)" || fail "/R /X10 /Y20: $out"
cp "$D/screen.state" "$D/kept.state"
# grey_count SHOT: pixels of the small picture's rectangle at 10,20 that are not grey.
grey_count() {
  $PY - "$1" <<'PYEOF'
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").load()
print(sum(1 for y in range(20, 80) for x in range(10, 110) if not px[x, y][0] == px[x, y][1] == px[x, y][2]))
PYEOF
}
# keys before /C, expected: "grey" (stored margins used) or "colour" (not)
cases=(
  "/C|grey"
  "/C /X150 /Y100|grey"
  "/X150 /Y100 /C|colour"
)
for c in "${cases[@]}"; do
  IFS='|' read -r opts want <<<"$c"
  cp "$D/kept.state" "$D/screen.state"
  run_in "$D" --keys='B{Shot g.png}{Esc}' $opts
  [ "$status" -eq 0 ] || fail "$opts then B: exit status $status"
  n="$(grey_count "$D/g.png")"
  if [ "$want" = grey ]; then
    [ "$n" -eq 0 ] || fail "$opts then B: $n pixels of the picture at the stored margins are not grey"
  else
    [ "$n" -gt 1000 ] || fail "$opts then B: the picture at the stored margins was remapped ($n pixels not grey): the command-line margins were not kept"
  fi
  echo "$opts then B: $n pixels not grey"
done

# 4. /C without a resume file: "Can't open picdata", no viewer, no banner.
D="$WORK/none"
run_in "$D" --text="$D/t.txt" /C
[ "$status" -ne 0 ] || fail "/C without picdata: exit status 0"
grep -q "Can't open picdata" "$D/t.txt" || fail "/C without picdata: no \"Can't open picdata\": $(grep -v '^ *$' "$D/t.txt")"
! grep -q "DORNEL ver" "$D/stdout" || fail "/C without picdata: banner printed"
# /L likewise.
run_in "$D" --text="$D/t2.txt" /L SMALL.GIF
grep -q "Can't open picdata" "$D/t2.txt" || fail "/L without picdata: no \"Can't open picdata\""

# 5. A /R run whose picture fails writes no resume file.
D="$WORK/bad"
mkdir -p "$D"
head -c 300 big.gif >"$D/CUT.GIF"
run_in "$D" /R /Z CUT.GIF
[ "$status" -ne 0 ] || fail "/R of a truncated GIF: exit status 0"
[ -z "$(picdata "$D")" ] || fail "/R of a truncated GIF wrote picdata"

finish
