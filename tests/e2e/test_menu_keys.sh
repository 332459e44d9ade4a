# The menu's screen keys and mouse zones driven by key scripts: the cursor
# and first-letter search, tags, showing a file and the tagged files in turn
# (checked against independent decodes), F1 to F10, Alt F6, Alt F7, Alt L,
# Alt Z, F3, the comments question and page, and the mouse on cells and labels.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"
MODEL="$TESTS_DIR/e2e/menu_screen.py"

mkdir pics
convert -size 320x200 plasma:fractal -colors 256 pics/CAT.GIF
convert -size 320x200 gradient:red-blue -colors 256 pics/APPLE.GIF
convert -size 320x200 gradient:green-yellow -colors 256 pics/AVOCADO.GIF
convert -size 200x100 xc:white -fill black -draw "circle 100,50 100,10" -colors 16 pics/BANANA.GIF
$PY -c "
from PIL import Image
Image.new('P', (64, 32), 3).save('pics/NOTE.GIF', comment=b'first line\r\nsecond line')"
# Screen order: APPLE AVOCADO BANANA CAT NOTE

menu() {
  run_dornex --vesa=none --keys="$1{Text last.txt}{Esc}" 'C:\PICS'
  [ "$status" -eq 0 ] || fail "$1: exit status $status: $(cat stderr)"
}
nomouse() {
  run_dornex --no-mouse --vesa=none --keys="$1{Text last.txt}{Shot last.png}{Esc}" 'C:\PICS'
  [ "$status" -eq 0 ] || fail "$1: exit status $status: $(cat stderr)"
}
status_row() { text_row last.txt 22 | cut -c1-64 | sed 's/ *$//'; }

# model KEYS SPEC: the menu screen after KEYS against the layout model.
MODES='[[320,200],[640,350],[640,400],[640,480],[800,600],[1024,768]]'
FILES='[["APPLE.GIF",0],["AVOCADO.GIF",0],["BANANA.GIF",0],["CAT.GIF",0],["NOTE.GIF",0]]'
FILES=$($PY -c "
import json, os
print(json.dumps([[n, os.path.getsize('pics/' + n)] for n in ['APPLE.GIF', 'AVOCADO.GIF', 'BANANA.GIF', 'CAT.GIF', 'NOTE.GIF']]))")
model() {
  nomouse "$1"
  printf '{"row0": "1024K Tseng ET-4000 %s", "modes": %s, "files": %s, %s}' \
    "${3:-256 Color}" "${4:-$MODES}" "$FILES" "$2" >m.json
  $PY "$MODEL" check last.txt last.png m.json >m.diff || fail "$1: $(cat m.diff)"
}

# Cursor keys and first letters: A goes to AVOCADO (the cursor entry starts
# with A), again A stays there (no wrap); C to CAT; Up, Left stay in range.
model "" '"cursor": 0, "mode_index": 3'
model "A" '"cursor": 1, "mode_index": 3'
model "AA" '"cursor": 1, "mode_index": 3'
model "C{Up}{Down}{Down}{Down}{Right}" '"cursor": 4, "mode_index": 3'
model "{Right}{Left}{PgDn}{PgUp}" '"cursor": 0, "mode_index": 3'
# Tags: Space tags and moves on; on the last entry it stays; Space again untags.
model "{Space}{Space}{Down}{Down}{Space}" '"cursor": 4, "tagged": ["APPLE.GIF", "AVOCADO.GIF", "NOTE.GIF"], "mode_index": 3'
model "{Space}{Up}{Space}" '"cursor": 1, "tagged": [], "mode_index": 3'
model "{Alt+T}" '"cursor": 0, "tagged": ["APPLE.GIF", "AVOCADO.GIF", "BANANA.GIF", "CAT.GIF", "NOTE.GIF"], "mode_index": 3'
model "{Alt+T}{Alt+U}" '"cursor": 0, "mode_index": 3'
# F5 and F6 move the mode, F7 cycles Lock, Auto, Normal, F8 toggles WAIT.
model "{F5}" '"mode_index": 2'
model "{F6}{F6}{F6}{F6}" '"mode_index": 5'
model "{F7}{F8}" '"mode_index": 3, "flags": "LOCK WAIT"'
model "{F7}{F7}" '"mode_index": 3, "flags": "AUTO"'
model "{F7}{F7}{F7}{F8}{F8}" '"mode_index": 3'
model "{F4}" '"mode_index": 1' "16 Color" '[[640,350],[640,480],[800,600],[1024,768]]'
# F10 shows the listed file pattern; Alt Z the name display.
model "{F10}" '"mode_index": 3, "status": "C:\\PICS\\*.*"'
model "{Alt+Z}" '"mode_index": 3, "status": "Name display now off"'
model "{Alt+Z}{Alt+Z}" '"mode_index": 3, "status": "Name display now on"'

# F3: the header information of the file under the cursor.
menu "{F3}"
[ "$(status_row)" = "Pic = 320x200x256 colors GIF89a file with a global color map" ] || fail "F3: '$(status_row)'"
menu "BB{F3}"
[ "$(status_row | cut -c1-23)" = "Pic = 200x100x16 colors" ] || fail "F3 on BANANA: '$(status_row)'"

# F1: the help page; a key other than Enter or Escape is carried out after it.
menu "{F1}{Text help.txt}{Down}"
[ "$(text_row help.txt 2)" = "Handles up to 2000 files using mouse or keyboard." ] || fail "help row 2: '$(text_row help.txt 2)'"
[ "$(text_row help.txt 24 | cut -c1-22)" = "Configuring DORNEL: 'c" ] || fail "help row 24: '$(text_row help.txt 24)'"
[ "$(text_row help.txt 24 | cut -c23-45)" = "Press any key to return" ] || fail "help return line: '$(text_row help.txt 24)'"
[ "$(text_row last.txt 3 | cut -c1-11)" = "AVOCADO.GIF" ] || fail "key after help: $(text_row last.txt 3)"
# Alt F6: the modes page.
menu "{Alt+F6}{Text modes.txt}{Enter}"
[ "$(text_row modes.txt 0)" = "The following 16 color modes are in effect:" ] || fail "modes row 0: '$(text_row modes.txt 0)'"
[ "$(text_row modes.txt 1)" = "640x350   640x480   800x600   1024x768" ] || fail "modes row 1: '$(text_row modes.txt 1)'"
[ "$(text_row modes.txt 3)" = "The following 256 color modes are in effect:" ] || fail "modes row 3: '$(text_row modes.txt 3)'"
[ "$(text_row modes.txt 4)" = "320x200   640x350   640x400   640x480   800x600   1024x768" ] || fail "modes row 4: '$(text_row modes.txt 4)'"
[ "$(text_row modes.txt 6)" = "The following hi-color modes are in effect:" ] || fail "modes row 6: '$(text_row modes.txt 6)'"
# Alt F7: the question, answered with a digit; other keys are not taken.
menu "{Alt+F7}{Text hi.txt}x3"
[ "$(text_row hi.txt 22 | cut -c1-55)" = "Hi-Color Mode (0=Auto, 1=256, 2=32K, 3=64K, 4=24 bit)? " ] || fail "Alt F7: '$(text_row hi.txt 22)'"
[ -z "$(status_row)" ] || fail "Alt F7 left '$(status_row)'"

# Enter shows the file under the cursor, as an independent decode shows it.
menu "C{Enter}{Shot cat.png}{Esc}"
$PY "$COMPARE" check cat.png pics/CAT.GIF >cmp.txt || fail "Enter on CAT: $(cat cmp.txt)"
[ "$(text_row last.txt 5 | cut -c1-7)" = "CAT.GIF" ] || fail "back from the viewer: $(text_row last.txt 5)"
# Tagged files in tagging order, round to the first again; Alt Enter goes back.
menu "C{Space}{Up}{Up}{Up}{Space}{Space}{Enter}{Shot r1.png}{Enter}{Shot r2.png}{Enter}{Shot r3.png}{Enter}{Shot r4.png}{Alt+Enter}{Shot r5.png}{Esc}"
$PY "$COMPARE" check r1.png pics/CAT.GIF >cmp.txt || fail "ring 1: $(cat cmp.txt)"
$PY "$COMPARE" check r2.png pics/AVOCADO.GIF >cmp.txt || fail "ring 2: $(cat cmp.txt)"
$PY "$COMPARE" check r3.png pics/BANANA.GIF >cmp.txt || fail "ring 3: $(cat cmp.txt)"
$PY "$COMPARE" check r4.png pics/CAT.GIF >cmp.txt || fail "ring 4 (the first again): $(cat cmp.txt)"
$PY "$COMPARE" check r5.png pics/BANANA.GIF >cmp.txt || fail "ring 5 (Alt Enter): $(cat cmp.txt)"
# F2: a slideshow of the tagged files in tagging order, each for the delay
# set with Alt D; Escape ends it and the menu comes back. The first Shot is
# taken when the show first waits, with the first picture on the screen.
menu "{Alt+D}1{Enter}C{Space}{Up}{Up}{Space}{F2}{Shot s1.png}{Wait 0.5}{Shot s2.png}{Wait 1}{Shot s3.png}{Esc}"
$PY "$COMPARE" check s1.png pics/CAT.GIF >cmp.txt || fail "slideshow 1 at once: $(cat cmp.txt)"
$PY "$COMPARE" check s2.png pics/CAT.GIF >cmp.txt || fail "slideshow 1: $(cat cmp.txt)"
$PY "$COMPARE" check s3.png pics/BANANA.GIF >cmp.txt || fail "slideshow 2: $(cat cmp.txt)"
[ "$(text_row last.txt 4 | cut -c1-10)" = "BANANA.GIF" ] || fail "after the slideshow: $(text_row last.txt 4)"
menu "{F2}"
[ "$(status_row)" = "No files marked for slides" ] || fail "F2 without tags: '$(status_row)'"

# A writer key in the viewer: back in the menu the list holds the new file,
# and the file holds the picture.
mkdir conv
cp pics/CAT.GIF conv/
run_dornex --vesa=none --keys="{Enter}WYN{Esc}{Text conv.txt}{Esc}" 'C:\CONV'
[ "$(text_row conv.txt 2 | cut -c1-7)" = "CAT.BMP" ] || fail "after writing BMP the list shows '$(text_row conv.txt 2)'"
$PY -c "
import sys
from PIL import Image
a = Image.open('conv/CAT.GIF').convert('RGB')
b = Image.open('conv/CAT.BMP').convert('RGB')
# The screen holds 6-bit colours: compare within the widening's rounding.
bad = sum(1 for p, q in zip(a.getdata(), b.getdata()) if max(abs(x - y) for x, y in zip(p, q)) > 4)
sys.exit(bad != 0 or a.size != b.size)" || fail "the BMP written from the menu's viewer differs from CAT.GIF"

# Alt L: margins 0 and 0 put the picture at the top left corner.
menu "C{Alt+L}0{Enter}0{Enter}{Enter}{Shot corner.png}{Esc}"
$PY "$COMPARE" at corner.png pics/CAT.GIF 0 0 >cmp.txt || fail "Alt L 0 0: $(cat cmp.txt)"

# A picture with comments: the question after it, Y shows the page.
menu "N{Enter}{Esc}{Text ask.txt}Y{Text comments.txt}{Enter}"
[ "$(text_row ask.txt 22 | cut -c1-21)" = "Want to see comments?" ] || fail "comments question: '$(text_row ask.txt 22)'"
[ "$(text_row comments.txt 0)" = "first line" ] || fail "comments row 0: '$(text_row comments.txt 0)'"
[ "$(text_row comments.txt 1)" = "second line" ] || fail "comments row 1: '$(text_row comments.txt 1)'"
[ "$(text_row comments.txt 2)" = "                            Press Enter to continue" ] || fail "comments row 2: '$(text_row comments.txt 2)'"
[ "$(text_row last.txt 6 | cut -c1-8)" = "NOTE.GIF" ] || fail "after comments: $(text_row last.txt 6)"
# N goes on; another key is carried out (Down after NOTE stays on NOTE... Up moves).
menu "N{Enter}{Esc}{Up}{Text up.txt}"
[ -z "$(text_row up.txt 22 | cut -c1-21 | tr -d ' ')" ] || fail "comments question stayed: '$(text_row up.txt 22)'"

# Mouse (text mode: 8 driver units a column and a row): a right click on a
# cell tags it (Enter then shows the one tagged file), a right click past the
# last entry does nothing, a left click shows the file clicked on.
menu "{Click R 20 44}{Click R 330 20}{Enter}{Shot tagged.png}{Esc}"
$PY "$COMPARE" check tagged.png pics/CAT.GIF >cmp.txt || fail "right click tagging CAT: $(cat cmp.txt)"
menu "{Click L 40 36}{Shot click.png}{Esc}"
$PY "$COMPARE" check click.png pics/BANANA.GIF >cmp.txt || fail "left click on BANANA: $(cat cmp.txt)"
[ "$(text_row last.txt 4 | cut -c1-10)" = "BANANA.GIF" ] || fail "after the click: $(text_row last.txt 4)"
# Labels of the key lines: F1=Help opens the help page; F8=Wait toggles WAIT.
menu "{Click L 300 184}{Text help_click.txt}{Esc}"
[ "$(text_row help_click.txt 2)" = "Handles up to 2000 files using mouse or keyboard." ] || fail "click on F1=Help: '$(text_row help_click.txt 2)'"
menu "{Click L 264 192}"
[ "$(text_row last.txt 0 | cut -c76-79)" = "WAIT" ] || fail "click on F8=Wait: '$(text_row last.txt 0)'"
# With the mode locked, a click on a mode of row 1 makes it the one used.
menu "{F7}{Click L 90 8}{Enter}{Shot mode.png}{Esc}"
$PY "$COMPARE" size mode.png 640 350 >cmp.txt || fail "click on 640x350 then Enter: $(cat cmp.txt)"
finish
