# Drives and the work the menu reports, as a user meets them: a link swapped
# out of a drive by another process while the menu runs, the tree cache of a
# letter that stands for another folder, every mounted drive in the tree,
# long host names copied to another drive, moves onto a full drive, the tag
# and list limits, the status line after a move, refused operations and the
# overwrite question. Each checks the host folders with the shell.
source "$(dirname "$0")/lib.sh"

status_of() { text_row "$1" 22 | cut -c1-64 | sed 's/ *$//'; }
# menu_on C_DIR KEYS [more dornex arguments]: a menu run with C: on C_DIR.
menu_on() {
  local dir="$1" keys="$2"
  shift 2
  run_dornex --no-mouse --mount=Z:"$WORK/data" --mount=C:"$dir" --keys="$keys{Text last.txt}{Esc}" "$@"
  [ "$status" -eq 0 ] || fail "$keys: exit status $status: $(cat stderr)"
}
has() { [ -e "$1" ] || fail "$2: $1 is missing"; }
hasnt() { [ ! -e "$1" ] || fail "$2: $1 should not be there"; }
mkdir data

# ---- A link swapped out of the drive while the menu runs ----
# C:\D is a link to sub/real inside C:. Once the menu has listed C:\D, a
# second process turns sub/real into a link to a folder outside; Alt X on
# the file must not delete the file outside.
mkdir -p race/sub/real outside
printf 'inside' >race/sub/real/X.GIF
printf 'outside' >outside/X.GIF
ln -s sub/real race/D
(
  for _ in $(seq 200); do [ -f listed.txt ] && break; sleep 0.05; done
  mv race/sub/real race/sub/real.old
  ln -s "$WORK/outside" race/sub/real
  touch swapped
) &
swapper=$!
menu_on race '{Text listed.txt}{Wait 3}{Alt+X}Y' --clock=real 'C:\D'
wait "$swapper"
[ -f swapped ] || fail "link race: the second process did not swap the link"
grep -q "X.GIF" listed.txt || fail "link race: C:\\D was not listed first: $(text_row listed.txt 2)"
[ "$(cat outside/X.GIF 2>/dev/null)" = outside ] || fail "link race: the file outside the drive was deleted or changed"
[ "$(ls outside)" = X.GIF ] || fail "link race: the folder outside now holds: $(ls outside)"
[ "$(cat race/sub/real.old/X.GIF)" = inside ] || fail "link race: the file inside changed"

# ---- The tree cache belongs to its folder ----
# Two runs with C: on two folders: the second must not be offered the first's tree.
mkdir -p tree1/ALPHA tree2/BETA
printf 'x' >tree2/BETA/B.GIF
menu_on tree1 '{Alt+F9}{Text t1.txt}{Esc}' 'C:\'
grep -q "├ ALPHA" t1.txt || fail "tree of the first folder: $(text_row t1.txt 3)"
menu_on tree2 '{Alt+F9}{Text t2.txt}{Down}{Enter}' 'C:\'
grep -q "├ BETA" t2.txt || fail "tree of the second folder shows: $(text_row t2.txt 3)"
grep -q "ALPHA" t2.txt && fail "the first folder's tree was offered for the second"
grep -q "B.GIF" last.txt || fail "picking BETA in the tree: $(status_of last.txt)"
[ "$(ls data | wc -l)" -eq 2 ] || fail "one cache a folder: data holds $(ls data)"
# Back on the first folder, its own cache is read (a folder made since is not in it).
mkdir tree1/LATER
menu_on tree1 '{Alt+F9}{Text t3.txt}{Esc}' 'C:\'
grep -q "├ ALPHA" t3.txt || fail "first folder again: $(text_row t3.txt 3)"
grep -q "LATER" t3.txt && fail "the first folder's cache was not read back"

# ---- Every mounted drive is offered by the tree ----
mkdir -p sdrive/SPICS
printf 'x' >sdrive/SPICS/S.GIF
menu_on tree2 '{Alt+F9}{Text drives.txt}S{Text s.txt}{Down}{Enter}' --mount=S:"$WORK/sdrive" 'C:\'
[ "$(text_row drives.txt 1)" = "A: B: C:$(printf '%*s' 46 '')S:$(printf '%*s' 19 '')Z:" ] ||
  fail "drive row: '$(text_row drives.txt 1)'"
grep -q "├ SPICS" s.txt || fail "the tree of S: is offered: $(text_row s.txt 2) / $(text_row s.txt 3)"
grep -q "S.GIF" last.txt || fail "a folder of S: picked from the tree: $(text_row last.txt 2)"

# ---- A copy to another drive keeps the long host name ----
mkdir -p longsrc longdst
printf 'long' >"longsrc/long name file.gif"
printf 'plain' >longsrc/PLAIN.GIF
menu_on longsrc '{Space}{Space}{Alt+C}D:\{Enter}' --mount=D:"$WORK/longdst" 'C:\'
[ "$(status_of last.txt)" = "2 files copied successfully." ] || fail "long name copy: '$(status_of last.txt)'"
[ "$(cat "longdst/long name file.gif" 2>/dev/null)" = long ] || fail "long name copy arrived as: $(ls longdst)"
has longdst/PLAIN.GIF "copy of a plain name"
[ "$(ls longdst | wc -l)" -eq 2 ] || fail "long name copy: the destination holds $(ls longdst)"
# Moved back: the alias shown on D: is the same name again.
mkdir -p longsrc/BACK
menu_on longsrc '{Space}{Space}{Alt+M}C:\BACK{Enter}' --mount=D:"$WORK/longdst" 'D:\'
[ "$(cat "longsrc/BACK/long name file.gif" 2>/dev/null)" = long ] || fail "long name move arrived as: $(ls longsrc/BACK)"
[ -z "$(ls longdst)" ] || fail "long name move left: $(ls longdst)"

# ---- Moves onto a full drive: how many were not moved, and why ----
# A drive with room for the small file only: a small tmpfs where this may
# mount one, else a file size limit standing for the full disk.
mkdir -p fullsrc fulldst
head -c 2000 /dev/urandom >fullsrc/A.GIF
head -c 200000 /dev/urandom >fullsrc/B.GIF
head -c 200000 /dev/urandom >fullsrc/C.GIF
cp -r fullsrc full.keep
limit=""
if mount -t tmpfs -o size=64k tmpfs fulldst 2>/dev/null; then
  trap 'umount "$WORK/fulldst" 2>/dev/null || true; rm -rf "$WORK"' EXIT
else
  limit=100
fi
full_run() {
  set +e
  (
    trap '' XFSZ
    [ -z "$limit" ] || ulimit -f "$limit"
    "$DORNEX" --host=headless --state=none --no-mouse --mount=C:"$WORK" --keys="$1{Text full.txt}{Esc}" 'C:\FULLSRC' >stdout 2>stderr
  )
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "full drive $1: exit status $status: $(cat stderr)"
}
# Tagged B, C, A: moved last-tagged first, so A goes and C meets the full disk.
full_run '{Down}{Space}{Space}{Up}{Up}{Up}{Space}{Alt+M}C:\FULLDST{Enter}'
[ "$(status_of full.txt)" = "1 files moved successfully; 2 not: disk full." ] ||
  fail "move onto a full drive: '$(status_of full.txt)'"
cmp -s full.keep/A.GIF fulldst/A.GIF || fail "full drive: A was not moved whole"
hasnt fullsrc/A.GIF "full drive: A moved"
cmp -s full.keep/B.GIF fullsrc/B.GIF || fail "full drive: B's source changed"
cmp -s full.keep/C.GIF fullsrc/C.GIF || fail "full drive: C's source changed"
[ "$(ls -A fulldst)" = A.GIF ] || fail "full drive: the destination holds $(ls -A fulldst)"
full_run '{Space}{Space}{Alt+C}C:\FULLDST{Enter}'
[ "$(status_of full.txt)" = "2 files not copied: disk full." ] || fail "copy onto a full drive: '$(status_of full.txt)'"
[ "$(ls -A fulldst)" = A.GIF ] || fail "full drive copy: the destination holds $(ls -A fulldst)"
umount "$WORK/fulldst" 2>/dev/null || true
trap 'rm -rf "$WORK"' EXIT

# ---- The limits of the list (2000) and of the tags (500) are told ----
mkdir many
(cd many && for i in $(seq 1 2100); do : >"F$i.GIF"; done)
mkdir -p many/MANYDST
menu_on many '{Text listed.txt}{Alt+T}{Text tagged.txt}{Alt+C}C:\MANYDST{Enter}{Text copied.txt}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Space}{Text space.txt}' 'C:\'
[ "$(status_of listed.txt)" = "First 2000 of 2100 files listed." ] || fail "list limit: '$(status_of listed.txt)'"
[ "$(status_of tagged.txt)" = "First 500 of 2000 files tagged." ] || fail "tag limit: '$(status_of tagged.txt)'"
[ "$(status_of copied.txt)" = "500 files copied successfully." ] || fail "copy of the tags: '$(status_of copied.txt)'"
[ "$(ls many/MANYDST | wc -l)" -eq 500 ] || fail "tag limit copy made $(ls many/MANYDST | wc -l) files"
[ "$(status_of space.txt)" = "No more tags: 500 files are tagged." ] || fail "Space past the tag limit: '$(status_of space.txt)'"

# ---- The status line is cleared before a new message ----
mkdir -p empty/GONE
printf 'x' >empty/ONLY.GIF
menu_on empty '{Alt+M}C:\GONE{Enter}' 'C:\'
[ "$(status_of last.txt)" = "1 files moved successfully. No files found." ] ||
  fail "after moving every file out: '$(status_of last.txt)'"
has empty/GONE/ONLY.GIF "move of the last file"

# ---- Refused operations say what happened; nothing changes on disk ----
mkdir -p ref/CASE
printf 'one' >ref/ONE.GIF
printf 'two' >ref/TWO.GIF
printf 'ro' >ref/RO.GIF
chmod 444 ref/RO.GIF
printf 'lower' >ref/CASE/a.gif
printf 'upper' >ref/CASE/A.GIF
printf 'a' >ref/A.GIF
snapshot() { (cd ref && find . -print0 | sort -z | xargs -0 stat -c '%n %s %a %F' && find . -type f -print0 | sort -z | xargs -0 md5sum) >"$1"; }
snapshot ref.before
# The list: A.GIF, ONE.GIF, RO.GIF, TWO.GIF.
menu_on ref '{Down}{Alt+R}TWO{Enter}' 'C:\'
[ "$(status_of last.txt)" = "Can't rename: TWO.GIF exists." ] || fail "rename onto a name: '$(status_of last.txt)'"
menu_on ref '{Down}{Down}{Alt+X}Y' 'C:\'
[ "$(status_of last.txt)" = "Can't delete C:\\RO.GIF: it is read-only." ] || fail "delete of a read-only file: '$(status_of last.txt)'"
menu_on ref '{Down}{Alt+C}C:\{Enter}Y' 'C:\'
[ "$(status_of last.txt)" = "1 files not copied: same file as the source." ] || fail "copy onto itself: '$(status_of last.txt)'"
menu_on ref '{Down}{Alt+M}E:\{Enter}Y' --mount=E:"$WORK/ref" 'C:\'
[ "$(status_of last.txt)" = "1 files not moved: same file as the source." ] ||
  fail "move onto itself through a second letter: '$(status_of last.txt)'"
menu_on ref '{Alt+C}C:\CASE{Enter}' 'C:\'
[ "$(status_of last.txt)" = "1 files not copied: name in use there." ] ||
  fail "copy into a folder with a.gif and A.GIF: '$(status_of last.txt)'"
snapshot ref.after
cmp -s ref.before ref.after || fail "a refused operation changed the disk: $(diff ref.before ref.after)"

# ---- The overwrite question names the file once ----
mkdir -p ow/src ow/dst
printf 'new' >ow/src/GOOD.GIF
printf 'old' >ow/dst/GOOD.GIF
menu_on ow/src '{Alt+C}D:\{Enter}{Text ow.txt}N' --mount=D:"$WORK/ow/dst" 'C:\'
[ "$(status_of ow.txt)" = 'D:\GOOD.GIF exists. Overwrite?' ] || fail "overwrite question: '$(status_of ow.txt)'"
[ "$(cat ow/dst/GOOD.GIF)" = old ] || fail "N overwrote the file"
finish
