# Slideshows as a user meets them, headless: the full path of a slide file
# that cannot be opened, Space pausing during a picture's wait, a colour
# cycling entry running for its delay, a screenshot asked for first, the
# slide file of the menu's Alt S played from elsewhere, and picture names
# too long for a slide entry named when the show ends.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3

convert -size 320x200 gradient:red-blue -colors 200 A.GIF
convert -size 200x100 xc:green -fill yellow -draw "circle 100,50 100,10" B.GIF
pixel() { $PY -c "from PIL import Image; print(*Image.open('$1').convert('RGB').getpixel(($2, $3)), sep=',')"; }
size() { identify -format '%wx%h' "$1"; }
slides() { printf "$2" >"$1"; }
is_a() { [ "$(size "$1")" = 320x200 ] && [ "$(pixel "$1" 160 100)" != "255,255,0" ]; }
is_b() { [ "$(pixel "$1" 160 100)" = "255,255,0" ]; }

# ---- "Can't open" names the slide file by its full path ----
mkdir SUB
run_dornex /@SUB\\NOSUCH
grep -qx "Can't open C:\\\\SUB\\\\NOSUCH.sld" stdout || fail "missing slide file: $(cat stdout)"
[ "$status" -ne 0 ] || fail "missing slide file: exit 0"

# ---- Space pauses the show during a picture's wait ----
# A is shown at once and B replaces it 2 s later (at 2.03 s of machine time).
slides PAIR.SLD 'd 2\r\nA\r\nB\r\n'
run_dornex --keys="{Wait 0.5}{Space}{Wait 10}{Shot p1.png}{Space}{Wait 0.5}{Shot p2.png}{Wait 1.5}{Shot p3.png}{Esc}" /@PAIR
[ "$status" -eq 0 ] || fail "pause: exit status $status"
is_a p1.png || fail "Space during A's wait: A should stay while paused ($(size p1.png))"
is_a p2.png || fail "Space resumes: A has the rest of its time ($(size p2.png))"
is_b p3.png || fail "after the rest of A's time B is shown ($(size p3.png))"
# Any other key ends a paused show.
run_dornex --keys="{Wait 0.5}{Space}{Wait 1}q" --shot=q.png /@PAIR
[ "$status" -eq 0 ] || fail "q ends a paused show with exit 0 (got $status)"
[ "$(size q.png)" = 640x400 ] || fail "q during a pause: the show should end in text mode ($(size q.png))"
# Space again while a picture is on the screen after the first one.
run_dornex --keys="{Wait 2.5}{Space}{Wait 10}{Shot p4.png}{Esc}" /@PAIR
is_b p4.png || fail "Space during B's wait: B should stay while paused"

# ---- A colour cycling entry runs for its delay, then the show goes on ----
slides CYCLE.SLD 'd 1\r\nA A\r\nB\r\nQUIT\r\n'
for clock in virtual real; do
  run_dornex --clock=$clock --keys="{Wait 0.5}{Shot c1.png}{Wait 2}{Shot c2.png}" /@CYCLE
  [ "$status" -eq 0 ] || fail "cycling ($clock clock): exit status $status: $(cat stderr)"
  [ "$(size c1.png)" = 320x200 ] || fail "cycling ($clock clock): A is on the screen at 0.5 s ($(size c1.png))"
  is_b c2.png || fail "cycling ($clock clock): B follows A's cycling time"
done

# With no key script at all the show runs to its end entry by itself.
for clock in virtual real; do
  start=$(date +%s%N)
  run_dornex --clock=$clock --shot=end.png /@CYCLE
  took=$((($(date +%s%N) - start) / 1000000))
  [ "$status" -eq 0 ] || fail "cycling without keys ($clock clock): exit status $status: $(cat stderr)"
  [ "$(size end.png)" = 640x400 ] || fail "cycling without keys ($clock clock): ended in $(size end.png)"
  [ "$clock" = virtual ] || [ "$took" -ge 2900 ] || fail "cycling, real clock: the show took only $took ms"
done

# ---- A screenshot asked for first is taken when the show next waits ----
run_dornex --keys="{Shot first.png}{Esc}" /@PAIR
is_a first.png || fail "a Shot first in the script: $(size first.png)"

# ---- The slide file of Alt S plays from wherever it is started ----
mkdir PICS
cp A.GIF PICS/X.GIF
cp B.GIF PICS/Y.GIF
run_dornex --no-mouse --keys="{Down}{Space}{Alt+S}show{Enter}{Text saved.txt}{Esc}" PICS
[ "$(text_row saved.txt 22 | cut -c1-64 | sed 's/ *$//')" = 'File saved as C:\PICS\SHOW.SLD' ] ||
  fail "Alt S: '$(text_row saved.txt 22)'"
printf 'd 5\r\np C:\\PICS\\\r\nY.GIF\r\n' >want.sld
cmp -s want.sld PICS/SHOW.SLD || fail "Alt S wrote: $(od -c PICS/SHOW.SLD 2>&1 | head -3)"
[ ! -e SHOW.SLD ] || fail "Alt S saved the slide file in the current folder"
run_dornex --keys="{Wait 0.1}{Shot played.png}{Esc}" '/@PICS\SHOW'
is_b played.png || fail "the saved slide file does not play: $(cat stdout)"

# ---- Names longer than a slide entry holds are named when the show ends ----
cp B.GIF holiday-2024.gif
slides LONG.SLD 'd 0\r\nholiday-2024.gif\r\nA\r\nQUIT\r\n'
run_dornex --keys="{Wait 0.1}{Shot long.png}" /@LONG
[ "$status" -eq 0 ] || fail "long names: exit status $status"
grep -qx "Can't open C:\\\\HOLIDAY-2024.GIF" stdout || fail "the long name is not named: $(cat stdout)"
# Its 8.3 alias, as the menu and the DOS side show it, opens the picture.
alias="$("$DORNEX" --host=headless --state=none --keys='{Text names.txt}{Esc}' 'C:\*.GIF' >/dev/null 2>&1;
  grep -o 'HO[A-Z0-9]*~1.GIF' names.txt | head -1)"
[ -n "$alias" ] || fail "no alias listed for holiday-2024.gif"
slides ALIAS.SLD "d 0\r\n$alias\r\nQUIT\r\n"
run_dornex --keys="{Wait 0.05}{Shot alias.png}" /@ALIAS
is_b alias.png || fail "the alias $alias in a slide file: $(cat stdout)"
finish
