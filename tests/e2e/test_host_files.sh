# Files stay where they belong: a drive is its host folder (links out of it
# are neither read, written nor deleted through it), a link named on the
# command line mounts its own folder, aliases of long names stay the same
# when a file is added, a name the resume file records must lead to the same
# file in a later run, and a deep folder is mounted rather than refused.
source "$(dirname "$0")/lib.sh"
export XDG_DATA_HOME="$WORK/data"

convert -size 64x40 plasma:fractal -colors 256 pic.gif
mkdir -p a b cwd
cp pic.gif b/REAL.GIF
ln -s ../b/REAL.GIF a/LINK.GIF

# ---- Alt X on a link whose target is in another folder: the link's folder is
# the drive, the link leads out of it, so there is nothing to show or delete.
cd cwd
run_dornex --state=none --keys='{Alt+X}Y{Esc}' /Z "$WORK/a/LINK.GIF"
[ -e "$WORK/b/REAL.GIF" ] || fail "Alt X through a link deleted its target"
run_dornex --state=none /R /Z "$WORK/a/LINK.GIF"
grep -qF "Can't open D:\\LINK.GIF" "$WORK/stderr" || fail "link out of its folder: $(cat "$WORK/stderr")"
# A link to a device mounts the link's folder, not /dev.
ln -s /dev/zero "$WORK/a/ZERO.GIF"
run_dornex --state=none /R /Z "$WORK/a/ZERO.GIF"
grep -qF "Can't open D:\\ZERO.GIF" "$WORK/stderr" || fail "link to /dev/zero: $(cat "$WORK/stderr")"
cd "$WORK"

# ---- A link inside the drive is followed to read; deleting deletes the link.
cp pic.gif inner.gif
ln -s inner.gif LINKIN.GIF
run_dornex --state=none --keys='{Alt+X}Y{Esc}' /Z LINKIN.GIF
[ "$status" -eq 0 ] || fail "link inside: exit status $status: $(cat stderr)"
[ ! -L LINKIN.GIF ] || fail "link inside: Alt X left the link"
[ -f inner.gif ] || fail "link inside: Alt X deleted the target"

# ---- /R never writes PICDATA through a planted link.
echo precious > victim
ln -s ../victim cwd/picdata
(cd cwd && run_dornex --state=none /R /Z ../pic.gif)
[ "$(cat victim)" = precious ] || fail "/R wrote through the picdata link"
[ -L cwd/picdata ] || fail "/R replaced the picdata link"

# ---- Aliases stay: /R on a long name records its alias; after another long
# name sorting before it is added, /C with Alt X deletes the same file.
mkdir -p alias && cd alias
cp ../pic.gif longnameb.gif
run_dornex --state="$WORK/alias.state" /R /Z longnameb.gif
[ "$status" -eq 0 ] || fail "/R on a long name: exit status $status: $(cat stderr)"
cp ../pic.gif longnamea.gif
run_dornex --state="$WORK/alias.state" --keys='{Alt+X}Y{Esc}' /C
[ ! -e longnameb.gif ] || fail "/C Alt X did not delete the recorded file"
[ -e longnamea.gif ] || fail "/C Alt X deleted the file added later"
cd "$WORK"

# ---- A name PICDATA records must still lead to the file it was made from.
# The file replaced under that name (moved over it: another inode), rewritten
# in place (same inode, other size and time) or renamed away and another put
# in its place: /C is refused as a damaged resume file, Alt X deletes nothing
# and the screen kept stays as it was. Left alone, the same file resumes.
convert -size 80x50 plasma:fractal -colors 256 other.gif
mkdir -p ident
for how in moved rewritten renamed unchanged; do
  dir="ident/$how"
  mkdir -p "$dir"
  cp pic.gif "$dir/picture-$how.gif"
  cd "$dir"
  run_dornex --state="$WORK/ident.state" /R /Z "picture-$how.gif"
  cd "$WORK"
  [ "$status" -eq 0 ] || fail "$how: /R exit status $status: $(cat stderr)"
  [ -s "$dir/PICDATA" ] || [ -s "$dir/picdata" ] || fail "$how: /R wrote no PICDATA"
  case "$how" in
    moved) cp other.gif "$dir/new.gif" && mv "$dir/new.gif" "$dir/picture-$how.gif" ;;
    rewritten) cp other.gif "$dir/picture-$how.gif" ;;
    renamed) mv "$dir/picture-$how.gif" "$dir/kept.gif" && cp other.gif "$dir/picture-$how.gif" ;;
    unchanged) ;;
  esac
  before="$(md5sum <"$dir/picture-$how.gif")"
  cd "$dir"
  run_dornex --state="$WORK/ident.state" --keys='{Alt+X}Y{Esc}' /C
  cd "$WORK"
  if [ "$how" = unchanged ]; then
    [ "$status" -eq 0 ] || fail "unchanged: /C exit status $status: $(cat stderr)"
    [ ! -e "$dir/picture-$how.gif" ] || fail "unchanged: /C Alt X did not delete the recorded file"
  else
    [ "$status" -ne 0 ] || fail "$how: /C was not refused"
    grep -qFx "dornex: File error in picdata" stderr || fail "$how: /C said: $(cat stderr)"
    [ -e "$dir/picture-$how.gif" ] && [ "$(md5sum <"$dir/picture-$how.gif")" = "$before" ] ||
      fail "$how: /C Alt X touched the file now under the recorded name"
  fi
done
[ -e ident/renamed/kept.gif ] || fail "renamed: the original file was touched"
# Nothing is noted without a kept screen: a record made with --state=none
# resumes as before.
mkdir -p ident/nostate && cp pic.gif ident/nostate/p.gif
cd ident/nostate
run_dornex --state=none /R /Z p.gif
cp "$WORK/other.gif" p.gif
run_dornex --state=none --keys='{Esc}' /C
cd "$WORK"
[ "$status" -eq 0 ] || fail "no kept screen: /C exit status $status: $(cat stderr)"

# ---- A deep folder inside C: is mounted, not refused as too long.
deep=level-one/level-two/level-three/level-four/level-five
mkdir -p "$deep"
cp pic.gif "$deep/deep picture.gif"
run_dornex --state=none --keys='{Esc}' --shot=deep.png /Z "$deep/deep picture.gif"
[ "$status" -eq 0 ] || fail "deep path: exit status $status: $(cat stderr)"
grep -q "too long" stdout stderr && fail "deep path refused"
[ -s deep.png ] || fail "deep path: no screenshot"

finish
