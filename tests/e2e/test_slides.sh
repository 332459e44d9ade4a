# Slideshows from slide files, headless under the virtual clock: when each
# picture appears, pause and stop, the end entry, the limits, the failures,
# and pictures decoded into memory shown exactly as when drawn directly.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3

convert -size 320x200 gradient:red-blue -colors 200 A.GIF
convert -size 200x100 xc:green -fill yellow -draw "circle 100,50 100,10" B.GIF
convert -size 260x180 plasma:fractal -colors 256 C.GIF
convert -size 500x300 plasma:fractal -colors 16 S16.GIF
convert -size 700x500 gradient:yellow-navy -colors 16 L16.GIF
convert -size 700x500 plasma:fractal -colors 256 L256.GIF

# pixel SHOT X Y: "R,G,B" of one pixel.
pixel() { $PY -c "from PIL import Image; print(*Image.open('$1').convert('RGB').getpixel(($2, $3)), sep=',')"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
slides() { printf "$2" >"$1"; }

# ---- Timing: a picture changes at its tick ----------------------------------
# Delay 2 s = 36 ticks. The first picture is shown at once; the second is
# decoded while the first stays, and replaces it when 36 ticks have passed
# since its decoding began: at the clock read of tick 37 of the run, that is
# 37 x 54.925 ms = 2032 ms of machine time.
slides TIMING.SLD 'd 2\r\nA\r\nB\r\n'
run_dornex --keys="{Wait 0.1}{Shot first.png}{Esc}" /@TIMING
for at in 0.5 2.00 2.03; do
  run_dornex --keys="{Wait $at}{Shot t.png}{Esc}" /@TIMING
  same t.png first.png || fail "at $at s the first picture should still be shown"
done
for at in 2.04 2.5 3.9; do
  run_dornex --keys="{Wait $at}{Shot t.png}{Esc}" /@TIMING
  [ "$(pixel t.png 160 100)" = "255,255,0" ] || fail "at $at s the second picture should be shown"
done
# The list repeats: A again 2 s after B (at tick 74: 4064 ms).
run_dornex --keys="{Wait 4.06}{Shot t1.png}{Wait 0.02}{Shot t2.png}{Esc}" /@TIMING
[ "$(pixel t1.png 160 100)" = "255,255,0" ] || fail "B stays until its successor's tick"
[ "$(pixel t2.png 160 100)" != "255,255,0" ] || fail "A comes back after B's time"
[ "$status" = 0 ] || fail "a key ends the show with exit 0 (got $status)"
grep -q "DORNEL ver" stdout || fail "the banner after a show"

# ---- Stop and pause -----------------------------------------------------------
# A key while waiting stops the show: text mode, exit 0.
run_dornex --keys="{Wait 1}x" --shot=end.png /@TIMING
[ "$status" = 0 ] || fail "x during a wait: exit 0 (got $status)"
[ "$(identify -format '%wx%h' end.png)" = "640x400" ] || fail "the show ends in text mode"
# Space pressed while the next picture is decoded (A's, after the clock read
# of tick 38 at 2087 ms) pauses once it is in memory:
# B stays on the screen however long the pause; Space resumes (A at once,
# its time being long past), any other key would end the show.
run_dornex --keys="{Wait 2.09}{!Space}{Wait 20}{Shot p1.png}{Space}{Wait 0.1}{Shot p2.png}{Esc}" /@TIMING
[ "$(pixel p1.png 160 100)" = "255,255,0" ] || fail "paused: B stays"
[ "$(pixel p2.png 160 100)" != "255,255,0" ] || fail "Space resumes the show"
run_dornex --keys="{Wait 2.09}{!Space}{Wait 1}q" --shot=q.png /@TIMING
[ "$status" = 0 ] || fail "q ends a paused show with exit 0 (got $status)"
[ "$(identify -format '%wx%h' q.png)" = "640x400" ] || fail "a key other than Space ends a pause"

# ---- End entries, limits, failures -------------------------------------------
slides QUITS.SLD 'd 1\r\nA\r\nB\r\nquit\r\nC\r\n'
run_dornex --keys="{Wait 1.5}{Shot q1.png}" /@QUITS
[ "$status" = 0 ] || fail "QUIT ends the show by itself (status $status)"
[ "$(pixel q1.png 160 100)" = "255,255,0" ] || fail "the last picture stays for its delay before QUIT"

# 99 pictures and QUIT: the show ends; 100 pictures and QUIT: QUIT is the
# 101st entry, not read, and the list repeats until the script runs out.
{ printf 'd x\r\n'; for i in $(seq 99); do printf 'A\r\n'; done; printf 'QUIT\r\n'; } >N99.SLD
{ printf 'd x\r\n'; for i in $(seq 100); do printf 'A\r\n'; done; printf 'QUIT\r\n'; } >N100.SLD
run_dornex /@N99
[ "$status" = 0 ] || fail "99 entries and QUIT end the show (status $status)"
run_dornex /@N100
[ "$status" = 3 ] || fail "the 101st entry is not read: the show repeats (status $status)"
# 3400 bytes: QUIT starting at byte 3396 is read whole; at 3397 it is cut to QUI.
pad() { printf ';%*s\r\n' "$(($1 - 3))" '' | tr ' ' x; }
{ printf 'd x\r\nA\r\n'; pad $((3396 - 8)); printf 'QUIT\r\n'; } >CUT1.SLD
{ printf 'd x\r\nA\r\n'; pad $((3397 - 8)); printf 'QUIT\r\n'; } >CUT2.SLD
[ "$(grep -bo QUIT CUT1.SLD | cut -d: -f1)" = 3396 ] || fail "fixture: QUIT at 3396"
run_dornex /@CUT1
[ "$status" = 0 ] || fail "QUIT within the first 3400 bytes ends the show (status $status)"
run_dornex /@CUT2
[ "$status" = 3 ] || fail "text after 3400 bytes is not read (status $status)"

slides BAD.SLD 'A\r\nd 5;\r\nB\r\n'
run_dornex /@BAD
[ "$status" = 255 ] || fail "Bad delay spec: exit 255 (got $status)"
grep -qx "Bad delay spec" stdout || fail "Bad delay spec printed"
run_dornex /@MISSING
[ "$status" != 0 ] || fail "a missing slide file ends non-zero"
grep -qx "Can't open C:\\\\MISSING.sld" stdout || fail "Can't open and the full path with its extension: $(cat stdout)"
# Two picture directory lines: every picture comes from the second.
mkdir ONE TWO
cp B.GIF ONE/A.GIF
cp A.GIF TWO/A.GIF
slides DIRS.SLD 'p C:\\ONE\r\nA\r\np C:\\TWO\r\nQUIT\r\n'
run_dornex --keys="{Wait 0.5}{Shot d.png}" /@DIRS
[ "$(pixel d.png 160 100)" != "255,255,0" ] || fail "pictures come from the last directory line"
# A picture that cannot be shown is reported and the show goes on.
slides GAP.SLD 'd 1\r\nNOSUCH\r\nB\r\nQUIT\r\n'
run_dornex --keys="{Wait 0.5}{Shot g.png}" /@GAP
[ "$(pixel g.png 160 100)" = "255,255,0" ] || fail "a missing picture is passed over"
# A list where nothing can be shown still stops on a key.
slides NONE.SLD 'NOSUCH\r\nNOTHERE\r\n'
run_dornex --keys="{!x}" /@NONE
[ "$status" = 0 ] || fail "a key stops a list of missing pictures (status $status)"

# ---- The menu's slideshow of the tagged files (F2) at the Alt D delay -----------
mkdir menu
cp A.GIF B.GIF menu/
(cd menu && "$DORNEX" --host=headless --state=none \
  --keys="{Alt+D}2{Enter}{Space}{Space}{F2}{Wait 1.9}{Shot ../m1.png}{Wait 0.2}{Shot ../m2.png}{Esc}{Wait 0.5}{Text ../m.txt}{Esc}" \
  >/dev/null 2>&1) || fail "the menu's slideshow run"
[ "$(pixel m1.png 160 100)" != "255,255,0" ] || fail "F2: the first tagged picture for its 2 s"
[ "$(pixel m2.png 160 100)" = "255,255,0" ] || fail "F2: the second tagged picture after 2 s"
grep -q "FILES" m.txt || fail "Escape ends the menu's slideshow back in the menu"

# ---- Pictures from memory look as pictures drawn directly ---------------------
# One picture a show: decoded into a memory block, then shown from it. The
# direct run uses the options a show implies (the smallest mode that fits,
# no name line).
for opts in "" "/M3" "/E" "/E /M12" "/M2"; do
  for f in B C S16 L16 L256; do
    slides ONE.SLD "$f\r\n"
    run_dornex --keys="{Wait 1}{Shot mem.png}{Esc}" $opts /@ONE
    auto=/A
    case "$opts" in *M*) auto= ;; esac
    run_dornex --keys="{Shot direct.png}{Esc}" $auto /Z $opts $f.GIF
    same mem.png direct.png || fail "$f with '$opts': memory copy differs from direct drawing"
  done
done
finish
