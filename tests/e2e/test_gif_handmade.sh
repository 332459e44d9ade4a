# Hand-built GIFs for what tools rarely write: a 128-byte prefix, a stream that
# never clears after its table fills, codes equal to the next free code,
# comments over several sub-blocks (5000 bytes, more than the store holds),
# a plain text extension, a 16-colour local map on a 2-colour screen, and a
# bad code.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"

for kind in prefix noclear kwkwk comments text local2; do
  $PY "$COMPARE" make $kind $kind.gif || { fail "$kind: fixture"; continue; }
  run_dornex --keys="{Shot $kind.png}{Esc}" $kind.gif /Z
  [ "$status" -eq 0 ] || fail "$kind: exit status $status"
  out="$($PY "$COMPARE" check $kind.png $kind.gif)" || fail "$kind: $out"
  echo "$kind: $out"
done

# A bad code: no viewer, the run ends cleanly (exit status 1, back in text
# mode) with "Bad code in " and the name.
$PY "$COMPARE" make badcode badcode.gif
run_dornex --keys='{Esc}' --text=bad.txt badcode.gif
[ "$status" -eq 1 ] || fail "badcode: exit status $status"
[ "$(text_row bad.txt 22)" = "Bad code in C:\\BADCODE.GIF" ] || [ "$(text_row bad.txt 22)" = "Bad code in BADCODE.GIF" ] ||
  fail "badcode: row 22: '$(text_row bad.txt 22)'"
# Under /R the graphics mode stays: the message is drawn on its last text row
# and the exit status is the result itself (-9 as a byte), not a crash.
run_dornex --shot=bad_r.png /R badcode.gif
[ "$status" -eq 247 ] || fail "badcode /R: exit status $status"
$PY "$COMPARE" size bad_r.png 320 200 >/dev/null || fail "badcode /R: the graphics screen did not stay"

finish
