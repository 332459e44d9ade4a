#!/bin/bash
# The file menu on a big folder: 5,000 picture files beside 2,000 and more
# nested folders (350 in the root, 60 under one of them, a chain 40 deep).
# Checks that the limits hold (2,000 list entries, 1,428 tree records, no
# crash) and times, side by side with ls and find on the same folder, the
# menu appearing, the first Alt F9 (a full scan) and a second one (the cache).
# Medians of N runs in seconds.
# usage: bench/menu_big_folder.sh DORNEX [N]
set -euo pipefail
DORNEX="$(realpath "$1")"
source "$(dirname "$(realpath "$0")")/timing.sh"
N="${2:-5}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir disk data
(cd disk && for i in $(seq -w 0 4999); do : >"F$i.GIF"; done)
(cd disk && for i in $(seq -w 0 349); do mkdir "D$i"; done)
(cd disk/D000 && for i in $(seq -w 0 59); do mkdir "S$i"; done)
(cd disk/D001 && p=.; for i in $(seq 1 40); do p="$p/L$i"; done; mkdir -p "$p")
(cd disk && for i in $(seq -w 2 349); do mkdir "D$i/A" "D$i/B" "D$i/C" "D$i/E" "D$i/F"; done)
folders=$(find disk -mindepth 1 -type d | wc -l)

run() {  # dornex on the folder with key script $1
  "$DORNEX" --host=headless --state=none --no-mouse --mount=Z:"$WORK/data" --mount=C:"$WORK/disk" \
    --keys="$1" 'C:\'
}

median() {  # the median of N runs of "$@", in seconds
  median_us "$@" | awk '{printf "%.3f", $1 / 1000000}'
}

# The limits: the list stops at 2,000 entries (the last page ends with the
# 2,000th name), the tree at 1,428 records, and every run ends normally.
keys='{Text first.txt}'
for _ in $(seq 25); do keys="$keys{PgDn}"; done
run "$keys{Text last.txt}{Alt+F9}{Text tree.txt}{Esc}{Esc}" >/dev/null
grep -q 'F1999.GIF' last.txt || { echo "FAIL: the list does not end at the 2000th file"; exit 1; }
grep -q 'F2000.GIF' last.txt && { echo "FAIL: the list holds more than 2000 files"; exit 1; }
# The tree cache "$$DRIVEC" of the program's directory, under its host alias.
cache=$(find data -maxdepth 1 -type f -name '*$$C' | head -n 1)
[ -n "$cache" ] || { echo "FAIL: no tree cache written in the program's directory"; exit 1; }
records=$(($(stat -c %s "$cache") / 14))
[ "$records" -eq 1428 ] || { echo "FAIL: the tree cache holds $records records, not 1428"; exit 1; }

menu=$(median run '{Esc}')
scan_once() {
  rm -f "$cache"
  run '{Alt+F9}{Esc}{Esc}'
}
scan=$(median scan_once)
cached=$(median run '{Alt+F9}{Esc}{Esc}')
ls_time=$(median sh -c "ls -l '$WORK/disk' >/dev/null")
find_time=$(median sh -c "find '$WORK/disk' -type d | sort >/dev/null")

echo "folder: 5000 files, $folders folders; list 2000 entries, tree $records records (limits held)"
printf '%-44s %8s s\n' "dornex: menu appears and Escape" "$menu" \
  "dornex: menu, Alt F9 with a full scan" "$scan" \
  "dornex: menu, Alt F9 from the cache" "$cached" \
  "ls -l of the folder" "$ls_time" \
  "find of all folders, sorted" "$find_time"
awk -v m="$menu" 'BEGIN { if (m >= 1.0) { print "FAIL: the menu took " m " s"; exit 1 } }'
