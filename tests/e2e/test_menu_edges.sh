# Edges of the file menu and the slide file name met by a user: sizes too
# large for five digits of kilobytes, the key after a picture that failed to
# show, the drive letter of the tree's own drive, the title for the argument
# "*", and a slide file name without an extension. Screens are compared with
# the layout model (text and shot), the tree's screens with each other.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
MODEL="$TESTS_DIR/e2e/menu_screen.py"
MODES='[[320,200],[640,350],[640,400],[640,480],[800,600],[1024,768]]'
ROW0='1024K Tseng ET-4000 256 Color'

# model NAME SPEC-JSON-WITHOUT-BRACES: NAME.txt and NAME.png against the model.
model() {
  printf '{"row0": "%s", "modes": %s, "mode_index": 3, %s}' "$ROW0" "$MODES" "$2" >"$1.json"
  $PY "$MODEL" check "$1.txt" "$1.png" "$1.json" >"$1.diff" || fail "$1: $(cat "$1.diff")"
}
row() { text_row "$1" "$2"; }

# ---- Sizes: kilobytes while five digits hold them, then megabytes (sparse
# files; a DOS size is 32 bits, so 4,294,967,295 bytes is the largest).
mkdir big
for s in 99999499:A.GIF 99999500:B.GIF 123456789:ABCDEFGH.GIF 2147483647:D.GIF 4294967295:E.GIF; do
  truncate -s "${s%%:*}" "big/${s#*:}"
done
run_dornex --no-mouse --vesa=none --keys='{Text big.txt}{Shot big.png}{Esc}' 'C:\BIG'
[ "$status" -eq 0 ] || fail "big sizes: exit status $status: $(cat stderr)"
model big '"files": [["A.GIF", 99999499], ["ABCDEFGH.GIF", 123456789], ["B.GIF", 99999500],
  ["D.GIF", 2147483647], ["E.GIF", 4294967295]]'
[ "$(row big.txt 3)" = "ABCDEFGH.GIF  123M" ] || fail "123,456,789 bytes: '$(row big.txt 3)'"
[ "$(row big.txt 5)" = "D.GIF        2147M" ] || fail "2,147,483,647 bytes: '$(row big.txt 5)'"
rm -r big

# ---- A picture that fails to show: its message stays on the status line
# until the next key, and that key is carried out.
mkdir pics
convert -size 64x32 xc:green full.pcx
head -c 60 full.pcx >pics/A.PCX  # the header cut short
convert -size 64x32 xc:red pics/B.GIF
convert -size 64x32 xc:blue pics/C.GIF
FILES="\"files\": [[\"A.PCX\", 60], [\"B.GIF\", $(stat -c %s pics/B.GIF)], [\"C.GIF\", $(stat -c %s pics/C.GIF)]]"
failed='File error in C:\\PICS\\A.PCX'
run_dornex --no-mouse --vesa=none \
  --keys='{Enter}{Text fail.txt}{Shot fail.png}{Down}{Text down.txt}{Shot down.png}{Esc}' 'C:\PICS'
[ "$status" -eq 0 ] || fail "failed picture then Down: exit status $status: $(cat stderr)"
model fail "$FILES, \"cursor\": 0, \"status\": \"$failed\""
model down "$FILES, \"cursor\": 1"
# Escape right after the failure leaves the menu (the script does not run out).
run_dornex --no-mouse --vesa=none --keys='{Enter}{Esc}' 'C:\PICS'
[ "$status" -eq 0 ] || fail "Escape after a failed picture did not leave the menu: exit status $status"
run_dornex --no-mouse --vesa=none --keys='{Enter}{Down}{Down}{Text down2.txt}{Shot down2.png}{Esc}' 'C:\PICS'
[ "$status" -eq 0 ] || fail "failed picture then Down Down: exit status $status"
model down2 "$FILES, \"cursor\": 2"
# A key that opens a prompt is carried out too: F9 asks for a new path.
run_dornex --no-mouse --vesa=none --keys='{Enter}{F9}{Text f9.txt}{Esc}{Esc}' 'C:\PICS'
[ "$status" -eq 0 ] || fail "failed picture then F9: exit status $status"
[ "$(row f9.txt 22 | cut -c1-10)" = "New path? " ] || fail "F9 after a failed picture: '$(row f9.txt 22)'"

# ---- The directory tree: the letter of the drive shown reads the tree
# again with the cursor on the first line (either case).
mkdir -p data disk/PICS/GIF disk/ZOO
convert -size 64x32 xc:red disk/ROOT.GIF
convert -size 64x32 xc:blue disk/PICS/GIF/DEEP.GIF
for letter in c C; do
  run_dornex --no-mouse --mount=Z:"$WORK/data" --mount=C:"$WORK/disk" \
    --keys="{Alt+F9}{Text t0.txt}{Shot t0.png}{Down}{Down}{Text t2.txt}{Shot t2.png}$letter{Text t1.txt}{Shot t1.png}{Enter}{Text last.txt}{Esc}" 'C:\PICS\GIF'
  [ "$status" -eq 0 ] || fail "tree $letter: exit status $status: $(cat stderr)"
  cmp -s t0.txt t1.txt || fail "tree $letter: the tree read again differs from the first"
  $PY "$TESTS_DIR/e2e/compare.py" same t0.png t1.png >/dev/null || fail "tree $letter: the cursor is not on the first line"
  $PY "$TESTS_DIR/e2e/compare.py" differ t0.png t2.png >/dev/null || fail "tree $letter: Down did not move the cursor"
  [ "$(row t1.txt 2 | cut -c1-18 | sed 's/ *$//')" = "C:" ] || fail "tree $letter: first line '$(row t1.txt 2)'"
  # Enter on the first line lists the root of the drive.
  [ "$(row last.txt 2 | cut -c1-8)" = "ROOT.GIF" ] || fail "tree $letter then Enter: '$(row last.txt 2)'"
done

# ---- The title for the argument "*" is the name part: "*.* FILES".
run_dornex --no-mouse --vesa=none --mount=C:"$WORK/pics" --keys='{Text star.txt}{Shot star.png}{Esc}' '*'
[ "$status" -eq 0 ] || fail "'*': exit status $status: $(cat stderr)"
model star "$FILES"
run_dornex --no-mouse --vesa=none --mount=C:"$WORK/pics" --keys='{Text gifs.txt}{Shot gifs.png}{Esc}' '*.GIF'
[ "$status" -eq 0 ] || fail "'*.GIF': exit status $status: $(cat stderr)"
model gifs "\"pattern\": \"*.GIF\", \"files\": [[\"B.GIF\", $(stat -c %s pics/B.GIF)], [\"C.GIF\", $(stat -c %s pics/C.GIF)]]"

# ---- A slide file name without "." gets ".sld" (lower case, as typed).
run_dornex '/@C:\NOPE'
[ "$status" -ne 0 ] || fail "a missing slide file ends with status 0"
grep -qxF "Can't open C:\\NOPE.sld" stdout || fail "missing slide file: '$(cat stdout)'"
# An upper-case host file is found under that name: the show plays and ends.
printf 'd 0\r\nB\r\nQUIT\r\n' >pics/SHOW.SLD
run_dornex --vesa=none --mount=C:"$WORK/pics" '/@SHOW'
[ "$status" -eq 0 ] || fail "/@SHOW: exit status $status: $(cat stderr) $(cat stdout)"
grep -q "Can't open" stdout && fail "/@SHOW: $(cat stdout)"
finish
