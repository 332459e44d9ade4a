# Batch conversion's progress: in a terminal (a pseudo-terminal under
# script) one line rewritten in place with files done of all, files a second
# and the time left, no line a file, then a summary and the failures; in a
# log (not a terminal) one line a file and a last line naming the failures.
source "$(dirname "$0")/lib.sh"

/usr/bin/python3 - <<'PYEOF'
from PIL import Image, ImageDraw
for i in range(1, 25):
    im = Image.new("P", (40 + i, 30))
    im.putpalette([0, 0, 128, 255, 255, 0] + [0] * 762)
    ImageDraw.Draw(im).rectangle((0, 0, i, 9), fill=1)
    im.save("p%d.gif" % i)
PYEOF
printf 'GIF89a' >broken.gif
mkdir out
set +e
script -qec "\"$DORNEX\" --convert=png --out=out --jobs=2 p*.gif broken.gif missing.gif" /dev/null >tty.txt 2>&1
status=$?
set -e
[ "$status" = 1 ] || fail "terminal: status $status, not 1"
[ "$(ls out | wc -l)" = 24 ] || fail "terminal: $(ls out | wc -l) PNG files, not 24"
# The screen the terminal was given: no newline until the summary.
tr -d '\n' <tty.txt | grep -q $'\r1/26 files, [0-9.]* a second, about [0-9]* s left\e\[K' ||
  fail "terminal: no first progress line: $(cat -v tty.txt | head -c 600)"
tr -d '\n' <tty.txt | grep -q $'\r26/26 files, [0-9.]* a second, 2 failed\e\[K' ||
  fail "terminal: no last progress line: $(cat -v tty.txt | head -c 600)"
grep -q 'written out/' tty.txt && fail "terminal: a line a file: $(cat -v tty.txt | head -c 600)"
tr -d '\r' <tty.txt | sed 's/.*\x1b\[K//' >lines.txt
sed -n 1p lines.txt | grep -qx '24 of 26 files written whole in [0-9]* s' || fail "terminal: summary '$(sed -n 1p lines.txt)'"
[ "$(sed -n 2p lines.txt)" = "2 of 26 files failed:" ] || fail "terminal: '$(sed -n 2p lines.txt)'"
sed -n '3,4p' lines.txt | grep -qx 'missing.gif: failed: not a file' || fail "terminal: missing.gif not listed: $(cat lines.txt)"
sed -n '3,4p' lines.txt | grep -q '^broken.gif: failed: ' || fail "terminal: broken.gif not listed: $(cat lines.txt)"
[ "$(wc -l <lines.txt)" = 4 ] || fail "terminal: $(wc -l <lines.txt) lines after the progress line"

# Not a terminal: a line a file as it ends (the only line that starts with
# its name), then one line naming the failures.
rm -rf out && mkdir out
run_dornex --convert=png --out=out --jobs=2 p*.gif broken.gif missing.gif
[ "$status" = 1 ] || fail "log: status $status, not 1"
[ "$(grep -c ': written out/p[0-9]*.png$' stderr)" = 24 ] || fail "log: $(cat stderr)"
grep -q $'\r' stderr && fail "log: a progress line in a log"
[ "$(grep -c '^missing.gif: failed: not a file$' stderr)" = 1 ] || fail "log: missing.gif's line: $(cat stderr)"
[ "$(grep -c '^broken.gif: failed: ' stderr)" = 1 ] || fail "log: broken.gif's line: $(cat stderr)"
tail -n 1 stderr | grep -Eqx '2 of 26 files failed: (broken.gif, missing.gif|missing.gif, broken.gif)' ||
  fail "log: no last line naming the failures: $(tail -n 1 stderr)"
[ "$(wc -l <stderr)" = 27 ] || fail "log: $(wc -l <stderr) lines, not 27"

# A single file in a log: its line, nothing repeated.
run_dornex --convert=png --out=out missing.gif
[ "$status" = 1 ] && [ "$(cat stderr)" = "missing.gif: failed: not a file" ] || fail "one file: $status $(cat stderr)"

finish
