# The menu's file keys on a real folder, checking the folder and the screen
# after each: rename, delete, copy and move with the overwrite question
# answered both ways, the destination checks, a copy onto a full disk, and
# the slide file of the tagged files.
source "$(dirname "$0")/lib.sh"

# menu DIR KEYS: a menu run on DIR with KEYS, then {Text last.txt} and Escape.
menu() {
  run_dornex --no-mouse --keys="$2{Text last.txt}{Esc}" "C:\\$1"
  [ "$status" -eq 0 ] || fail "$1 $2: exit status $status: $(cat stderr)"
}
status_row() { text_row last.txt 22 | cut -c1-64 | sed 's/ *$//'; }
cell() { text_row last.txt "$1" | cut -c$(($2 * 20 + 1))-$(($2 * 20 + 18)); }
entry() { /usr/bin/python3 "$TESTS_DIR/e2e/menu_screen.py" entry "$1" "$2"; }
has() { [ -e "$1" ] || fail "$2: $1 is missing"; }
hasnt() { [ ! -e "$1" ] || fail "$2: $1 should not be there"; }

# ---- Rename (Alt R) ----
mkdir r
printf 'one' >r/PIC1.GIF
printf 'two' >r/OTHER.GIF
menu r "{Down}{Alt+R}PIC2{Enter}"
has r/PIC2.GIF "rename keeps the old extension"
hasnt r/PIC1.GIF "rename"
[ "$(cat r/PIC2.GIF)" = one ] || fail "rename moved the wrong file"
[ "$(cat r/OTHER.GIF)" = two ] || fail "rename touched another file"
[ "$(cell 3 0)" = "$(entry PIC2.GIF 3)" ] || fail "rename: list shows '$(cell 3 0)'"
menu r "{Down}{Alt+R}NEW.PCX{Enter}"
has r/NEW.PCX "rename with an extension"
# Escape cancels; a name with a path in it is refused: nothing leaves the folder.
menu r "{Down}{Alt+R}XYZ{Esc}{Alt+R}..\\ESC.GIF{Enter}{Alt+R}SUB\\A{Enter}"
has r/NEW.PCX "rename cancelled"
hasnt ESC.GIF "rename out of the folder"
[ "$(ls r | wc -l)" -eq 2 ] || fail "rename: folder now holds $(ls r)"

# ---- Delete (Alt X) ----
mkdir d
for n in A B C D; do printf "$n" >d/$n.GIF; done
menu d "{Alt+X}N"
[ "$(ls d | wc -l)" -eq 4 ] || fail "delete answered N removed a file"
menu d "{Alt+X}{Text q.txt}Y"
[ "$(text_row q.txt 22 | cut -c1-30 | sed 's/ *$//')" = 'Delete C:\D\A.GIF?' ] ||
  fail "delete question: '$(text_row q.txt 22)'"
hasnt d/A.GIF "delete Y"
[ "$(cell 2 0)" = "$(entry B.GIF 1)" ] || fail "after delete the list starts with '$(cell 2 0)'"
# Tagged files in tagging order: D first, then B; Escape stops before C.
menu d "{Down}{Down}{Space}{Up}{Up}{Space}{Space}{Alt+X}{Text q1.txt}Y{Text q2.txt}N{Esc}"
hasnt d/D.GIF "delete of the first tagged file"
has d/B.GIF "delete answered N"
has d/C.GIF "delete stopped by Escape"
grep -q 'Delete C:\\D\\D.GIF?' q1.txt || fail "first tagged delete question: $(text_row q1.txt 22)"
grep -q 'Delete C:\\D\\B.GIF?' q2.txt || fail "second tagged delete question: $(text_row q2.txt 22)"

# ---- Copy and move (Alt C, Alt M) ----
mkdir src dst
head -c 3000 /dev/urandom >src/A.GIF
head -c 4000 /dev/urandom >src/B.GIF
head -c 5000 /dev/urandom >src/C.GIF
printf 'older' >dst/B.GIF
# Tagged A, B, C; copied C first; N to the question for B.
menu src "{Space}{Space}{Space}{Alt+C}c:\\dst\\{Enter}{Text ow.txt}N"
grep -q 'C:\\DST\\B.GIF exists. Overwrite?' ow.txt || fail "overwrite question: $(text_row ow.txt 22)"
[ "$(status_row)" = "2 files copied successfully." ] || fail "copy with N: '$(status_row)'"
cmp -s src/A.GIF dst/A.GIF || fail "copy of A"
cmp -s src/C.GIF dst/C.GIF || fail "copy of C"
[ "$(cat dst/B.GIF)" = older ] || fail "answer N overwrote B"
[ "$(ls src | wc -l)" -eq 3 ] || fail "copy changed the source folder"
menu src "{Space}{Space}{Space}{Alt+C}C:\\DST{Enter}YYY"
[ "$(status_row)" = "3 files copied successfully." ] || fail "copy with Y: '$(status_row)'"
cmp -s src/B.GIF dst/B.GIF || fail "answer Y did not overwrite B"
# Without tags: the file under the cursor.
mkdir dst1
menu src "{Down}{Alt+C}C:\\DST1{Enter}"
[ "$(status_row)" = "1 files copied successfully." ] || fail "single copy: '$(status_row)'"
[ "$(ls dst1)" = B.GIF ] || fail "single copy made: $(ls dst1)"
# Escape at the prompt copies nothing.
menu src "{Alt+C}C:\\DST1{Esc}"
[ "$(ls dst1)" = B.GIF ] || fail "cancelled copy made: $(ls dst1)"

# Destination checks: nothing is copied.
for case in 'C:\NOSUCH|Path not found.' 'Q:\|Invalid drive spec.' 'A:\|Floppy drive open.' '|Path not found.'; do
  dest="${case%%|*}" want="${case#*|}"
  menu src "{Alt+C}$dest{Enter}"
  [ "$(status_row)" = "$want" ] || fail "copy to '$dest': '$(status_row)', wanted '$want'"
done

# Move: tagged B and C to a new folder; the sources go, the list is read again.
mkdir mv
cp src/B.GIF b.keep
menu src "{Down}{Space}{Space}{Alt+M}C:\\MV{Enter}"
[ "$(status_row)" = "2 files moved successfully." ] || fail "move: '$(status_row)'"
hasnt src/B.GIF "move of B"
hasnt src/C.GIF "move of C"
cmp -s b.keep mv/B.GIF || fail "moved B differs"
[ "$(cell 2 0)" = "$(entry A.GIF 3000)" ] || fail "after move the list shows '$(cell 2 0)'"
[ -z "$(cell 3 0 | tr -d ' ')" ] || fail "after move a second entry remains: '$(cell 3 0)'"
# A move onto an existing file, answered Y, replaces it and removes the source.
printf 'old' >mv/A.GIF
menu src "{Alt+M}C:\\MV{Enter}Y"
hasnt src/A.GIF "move with Y"
[ "$(wc -c <mv/A.GIF)" -eq 3000 ] || fail "move with Y did not replace A"
# Answered N, nothing moves.
printf 'new' >src/A.GIF
menu src "{Alt+M}C:\\MV{Enter}N"
[ "$(cat src/A.GIF)" = new ] || fail "move with N removed the source"
[ "$(wc -c <mv/A.GIF)" -eq 3000 ] || fail "move with N replaced the destination"

# A full disk (the file size limit stands for it): the source stays whole and
# no partial copy is left, for a move as for a copy.
mkdir full full_dst
head -c 300000 /dev/urandom >full/BIG.GIF
cp full/BIG.GIF big.keep
for key in M C; do
  set +e
  (trap '' XFSZ; ulimit -f 100
   "$DORNEX" --host=headless --state=none --no-mouse \
     --keys="{Alt+$key}C:\\FULL_DST{Enter}{Text full.txt}{Esc}" 'C:\FULL' >stdout 2>stderr)
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "full disk ($key): exit status $status: $(cat stderr)"
  want="1 files not moved: disk full."
  [ "$key" = C ] && want="1 files not copied: disk full."
  [ "$(text_row full.txt 22 | cut -c1-40 | sed 's/ *$//')" = "$want" ] ||
    fail "full disk ($key): '$(text_row full.txt 22)'"
  cmp -s big.keep full/BIG.GIF || fail "full disk ($key): the source changed"
  [ -z "$(ls -A full_dst)" ] || fail "full disk ($key): left $(ls -A full_dst)"
done

# ---- The slide file of the tagged files (Alt S), with the delay of Alt D ----
mkdir sl
for n in X Y Z; do printf "$n" >sl/$n.GIF; done
menu sl "{Down}{Down}{Space}{Up}{Up}{Space}{Alt+D}7{Enter}{Alt+S}show{Enter}"
[ "$(status_row)" = "File saved as C:\SL\SHOW.SLD" ] || fail "slide file: '$(status_row)'"
printf 'd 7\r\np C:\\SL\\\r\nZ.GIF\r\nX.GIF\r\n' >want.sld
cmp -s want.sld sl/SHOW.SLD || fail "slide file content: $(od -c sl/SHOW.SLD | head)"
menu sl "{Space}{Alt+S}LIST.TXT{Enter}"
printf 'd 5\r\np C:\\SL\\\r\nX.GIF\r\n' >want.txt
cmp -s want.txt sl/LIST.TXT || fail "slide file with its own extension: $(od -c sl/LIST.TXT | head)"
menu sl "{Space}{Alt+S}NODIR\\X{Enter}"
[ "$(status_row)" = "Can't open slide file." ] || fail "slide file in a missing folder: '$(status_row)'"
finish
