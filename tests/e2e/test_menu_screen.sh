# The file menu's screen, compared character and attribute for attribute
# with a model of its layout: an empty folder, a few files, exactly 80 files,
# more than one page, and host names that are no DOS names (shown as aliases).
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
MODEL="$TESTS_DIR/e2e/menu_screen.py"

mkdir empty few eighty many long
# Sizes at the rounding edges: 499 bytes is 0K, 500 is 1K.
head -c 499 /dev/zero >few/A.GIF
head -c 500 /dev/zero >few/B.PCX
head -c 1499499 /dev/zero >few/C.BMP
head -c 10 /dev/zero >few/NOTES.TXT  # not a picture extension
mkdir few/SUB.GIF                    # a directory is never listed
for i in $(seq -w 1 80); do head -c $((10#$i * 1000)) /dev/zero >"eighty/P$i.GIF"; done
for i in $(seq -w 1 100); do head -c $((10#$i * 100)) /dev/zero >"many/F$i.PCX"; done
head -c 3000 /dev/zero >"long/a picture with a long name.gif"
head -c 4000 /dev/zero >long/Mixed.Gif
head -c 5000 /dev/zero >long/UPPER.GIF
head -c 6000 /dev/zero >long/upper.gif

# The modes row of the delivered configuration with the VESA BIOS absent.
MODES='[[320,200],[640,350],[640,400],[640,480],[800,600],[1024,768]]'
ROW0='1024K Tseng ET-4000 256 Color'

# screen NAME ARG KEYS SPEC-JSON-WITHOUT-BRACES: one run, text and shot taken
# at the menu's wait after KEYS, compared with the model.
screen() {
  local name="$1" arg="$2" keys="$3" spec="$4"
  run_dornex --no-mouse --vesa=none --keys="$keys{Text $name.txt}{Shot $name.png}{Esc}" "$arg"
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat stderr)"
  printf '{"row0": "%s", "modes": %s, "mode_index": 3, %s}' "$ROW0" "$MODES" "$spec" >"$name.json"
  $PY "$MODEL" check "$name.txt" "$name.png" "$name.json" >"$name.diff" ||
    fail "$name: $(cat "$name.diff")"
}

# files DIR: the JSON list of the picture files of DIR, sorted as the menu
# sorts (names filled with blanks), with their sizes.
files() {
  $PY - "$@" <<'PYEOF'
import json, os, sys
d = sys.argv[1]
exts = set(sys.argv[2].split(",")) if len(sys.argv) > 2 else None
out = []
for n in os.listdir(d):
    p = os.path.join(d, n)
    if os.path.isfile(p) and (exts is None or n.rsplit(".", 1)[-1] in exts):
        out.append([n, os.path.getsize(p)])
out.sort(key=lambda e: e[0].ljust(13))
print(json.dumps(out))
PYEOF
}

screen empty empty "" '"files": []'
screen few few "" "\"files\": $(files few GIF,PCX,BMP)"
screen eighty eighty "" "\"files\": $(files eighty)"
# Exactly 80: the last entry on the last cell; End of list stays on the page.
screen eighty_end eighty "{PgDn}" "\"files\": $(files eighty), \"cursor\": 79"
screen many many "" "\"files\": $(files many)"
# PgDn from 30 goes to the last entry, showing entries 20 to 99.
screen many_pgdn many "{Down}{Right}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{PgDn}" \
  "\"files\": $(files many), \"cursor\": 99, \"page_first\": 20"
# Down on the last cell of a page moves the page one column on, not a page.
screen many_down many "$(printf '{Down}%.0s' $(seq 80))" \
  "\"files\": $(files many), \"cursor\": 80, \"page_first\": 20"
# Host names that are no 8.3 names, or that clash by case, appear as 8.3
# aliases; each file keeps its own size, which tells them apart here.
run_dornex --no-mouse --vesa=none --keys="{Text long_raw.txt}{Esc}" long
$PY - long_raw.txt >long_files.json <<'PYEOF' || fail "long names: $(cat long_files.json)"
import json, re, sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")[2:22]
found = []
for row in rows:
    for c in range(0, 80, 20):
        cell = row[c:c + 18]
        m = re.fullmatch(r"(\S{1,12}) +(\d+)K", cell.strip()) if cell.strip() else None
        if m:
            found.append((m.group(1), int(m.group(2))))
by_size = {k: n for n, k in found}
ok = len(found) == 4 and set(by_size) == {3, 4, 5, 6}
ok = ok and "~" in by_size[3] and by_size[4] == "MIXED.GIF"
ok = ok and by_size[5] != by_size[6] and ("~" in by_size[5] or "~" in by_size[6])
ok = ok and all(re.fullmatch(r"[A-Z0-9~_$-]{1,8}\.GIF", n) for n, _ in found)
if not ok:
    sys.exit("unexpected names: %s" % found)
sizes = {3: 3000, 4: 4000, 5: 5000, 6: 6000}
print(json.dumps(sorted([[n, sizes[k]] for n, k in found], key=lambda e: e[0].ljust(13))))
PYEOF
screen long long "" "\"files\": $(cat long_files.json)"
finish
