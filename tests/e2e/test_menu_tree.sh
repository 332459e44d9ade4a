# The directory tree (Alt F9) across nested folders: its screen, choosing a
# folder, the cache file on Z: written and read back, Alt S, the line last
# chosen, other drives, and damaged cache files that are scanned again.
source "$(dirname "$0")/lib.sh"
mkdir -p data disk/PICS/GIF/OLD disk/PICS/PCX disk/ZOO disk/EMPTY
printf 'x' >disk/PICS/GIF/OLD/DEEP.GIF
printf 'x' >disk/PICS/PCX/P.PCX

tree_run() {
  run_dornex --no-mouse --mount=Z:"$WORK/data" --mount=C:"$WORK/disk" --keys="$1{Text last.txt}{Esc}" 'C:\'
  [ "$status" -eq 0 ] || fail "$1: exit status $status: $(cat stderr)"
}
row() { text_row "$1" "$2"; }

# The tree of drive C and its screen; Enter on a line lists that folder.
tree_run "{Alt+F9}{Text tree.txt}{Down}{Down}{Down}{Down}{Enter}"
[ "$(row tree.txt 0)" = "                                 Directory Tree" ] || fail "tree title: '$(row tree.txt 0)'"
[ "$(row tree.txt 1)" = "A: B: C:$(printf '%*s' 67 '')Z:" ] || fail "drive row: '$(row tree.txt 1)'"
want_lines=("C:" "├ EMPTY" "├ PICS" "│ ├ GIF" "│ │ ├ OLD" "│ ├ PCX" "├ ZOO")
for i in "${!want_lines[@]}"; do
  got="$(row tree.txt $((i + 2)) | cut -c1-18 | sed 's/ *$//')"
  [ "$got" = "${want_lines[$i]}" ] || fail "tree line $i: '$got', wanted '${want_lines[$i]}'"
done
[ "$(row tree.txt 23)" = "ENTER to Select                                                           <-  ->" ] ||
  fail "tree row 23: '$(row tree.txt 23)'"
[ "$(row tree.txt 24)" = "Alt_S Scan Drive                                                       PgUp/PgDn" ] ||
  fail "tree row 24: '$(row tree.txt 24)'"
grep -q "\*\.\* FILES" last.txt || fail "after the tree: $(row last.txt 0)"
grep -q "DEEP.GIF" last.txt || fail "Enter on GIF\\OLD did not list it: $(row last.txt 2)"
# The cache: 7 records of 14 bytes, depth first, names NUL-terminated, in a
# file named by the drive's volume serial number and its letter.
CACHE="$(ls -d "$WORK"/data/????????.\$\$C 2>/dev/null | head -1)"
[ -f "$CACHE" ] || fail "no cache file written: $(ls data)"
[ "$(ls data | wc -l)" -eq 1 ] || fail "cache files: $(ls data)"
/usr/bin/python3 - "$CACHE" <<'PYEOF' || fail "cache content"
import sys
data = open(sys.argv[1], "rb").read()
want = [("C:", 0), ("EMPTY", 1), ("PICS", 1), ("GIF", 2), ("OLD", 3), ("PCX", 2), ("ZOO", 1)]
got = [(data[i:i + 13].split(b"\0")[0].decode(), data[i + 13]) for i in range(0, len(data), 14)]
if len(data) != 14 * len(want) or got != want:
    sys.exit("cache holds %r" % got)
PYEOF

# Read back: a folder made since stays out until Alt S scans again; the cache
# then holds it. A second Alt F9 in one run returns to the line last chosen.
mkdir disk/NEW
tree_run "{Alt+F9}{Text cached.txt}{Esc}"
grep -q "NEW" cached.txt && fail "the cache was not used: NEW is listed"
tree_run "{Alt+F9}{Down}{Down}{Enter}{Alt+F9}{Text again.txt}{Alt+S}{Text rescanned.txt}{Esc}"
/usr/bin/python3 - again.txt <<'PYEOF' || fail "second Alt F9 did not return to PICS"
import sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")
if "PICS" not in rows[4]:
    sys.exit(rows[4])
PYEOF
grep -q "├ NEW" rescanned.txt || fail "Alt S did not find NEW"
[ "$(stat -c %s "$CACHE")" -eq $((8 * 14)) ] || fail "Alt S did not rewrite the cache"

# Escape leaves the menu's folder as it was.
tree_run "{F9}PICS\\PCX{Enter}{Alt+F9}{Esc}"
grep -q "P.PCX" last.txt || fail "Escape from the tree changed the folder: $(row last.txt 2)"
# A drive that is not ready (A:) or absent is not offered.
tree_run "{Alt+F9}aq{Text letters.txt}{Esc}"
[ "$(row letters.txt 0)" = "                                 Directory Tree" ] || fail "A: left the tree"

# Damaged and hostile cache files give a clean scan of the drive.
for damage in truncated no_nul depth_jump no_drive parent_name long_chain huge empty; do
  /usr/bin/python3 - "$CACHE" "$damage" <<'PYEOF'
import sys
path, kind = sys.argv[1], sys.argv[2]
def rec(name, depth):
    return name.encode().ljust(13, b"\0")[:13] + bytes([depth])
data = {
    "truncated": rec("C:", 0) + rec("PICS", 1) + rec("GIF", 2)[:5],
    "depth_jump": rec("C:", 0) + rec("PICS", 5),
    "no_drive": rec("PICS", 0) + rec("GIF", 1),
    "parent_name": rec("C:", 0) + rec("..", 1) + rec("..", 2),
    "long_chain": rec("C:", 0) + b"".join(rec("ABCDEFGH.XYZ", d) for d in range(1, 60)),
    "huge": rec("C:", 0) + rec("X", 1) * 3000,
    "empty": b"",
    "no_nul": rec("C:", 0) + b"\x41" * 13 + b"\x01",
}[kind]
open(path, "wb").write(data)
PYEOF
  tree_run "{Alt+F9}{Text damaged.txt}{Esc}"
  grep -q "├ NEW" damaged.txt || fail "$damage cache: not scanned again"
  [ "$(stat -c %s "$CACHE")" -eq $((8 * 14)) ] || fail "$damage cache: not written again"
done
finish
