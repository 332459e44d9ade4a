#!/bin/bash
# A whole headless run: the usage screen (/?) is captured by --text and
# --shot, and the screen is kept where --state (or XDG_STATE_HOME) says.
DORNEX="$1"
fail() { echo "FAIL: $*"; exit 1; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export XDG_STATE_HOME="$T/xdg-state" XDG_DATA_HOME="$T/xdg-data"
cd "$T" || fail "no temp dir"

"$DORNEX" --host=headless --state=none --text=t.txt --shot=s.png '/?' >out.txt
status=$?
[ "$status" = 0 ] || fail "/? exited with $status"
[ "$(wc -l <t.txt)" = 25 ] || fail "text dump has $(wc -l <t.txt) lines, not 25"
grep -q "DORNEL has 3 modes of operation" t.txt || fail "usage screen not in the text dump"
[ "$(head -c 8 s.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "s.png is no PNG"
# IHDR: width 640, height 400, depth 8, colour type 2 (RGB).
[ "$(od -An -tx1 -j16 -N10 s.png | tr -d ' \n')" = 00000280000001900802 ] || fail "s.png is not 640 x 400 RGB"
[ -d xdg-data/dornel ] || fail "the data directory (Z:) was not made"
[ ! -e xdg-state/dornel/screen ] || fail "--state=none kept the screen"

"$DORNEX" --host=headless '/?' >/dev/null || fail "second run failed"
[ -s xdg-state/dornel/screen ] || fail "the screen was not kept in XDG_STATE_HOME"
"$DORNEX" --host=headless --state=own/screen '/?' >/dev/null || fail "third run failed"
[ -s own/screen ] || fail "the screen was not kept in --state's file"
echo ok
