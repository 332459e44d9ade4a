# dorncfg: printing and rewriting the configuration block inside dornex.
# bash test_dorncfg.sh DORNEX TESTS_DIR
DORNCFG="$(cd "$(dirname "$1")" && pwd)/tools/dorncfg/dorncfg"
set -- "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "$(cd "$2" && pwd)"
source "$(dirname "$0")/lib.sh"
[ -x "$DORNCFG" ] || { echo "no dorncfg next to $DORNEX" >&2; exit 1; }

# The block is present once, whole, in its own section.
marker_count=$(grep -c -a "Mode Structures" "$DORNEX" || true)
[ "$marker_count" = 1 ] || fail "marker found $marker_count times in dornex"
if command -v objdump >/dev/null; then
  size=$(objdump -h "$DORNEX" | awk '$2 == "dornel_config" { print $3 }')
  [ "$((16#${size:-0}))" = 870 ] || fail "section dornel_config has size '${size}', not 870 bytes"
fi

cp "$DORNEX" prog
"$DORNCFG" prog >delivered.cfg || fail "printing the delivered block"
grep -qx 'chip_key TS4000' delivered.cfg || fail "delivered key not printed"
grep -qx 'chip_name "Tseng ET-4000"' delivered.cfg || fail "delivered name not printed"
grep -qx 'memory 16' delivered.cfg || fail "delivered memory not printed"
[ "$(grep -c '^mode 256 ' delivered.cfg)" = 6 ] || fail "six 256-colour entries expected"
[ "$(grep -c '^mode 16 ' delivered.cfg)" = 4 ] || fail "four 16-colour entries expected"

# Printing then rewriting with the printed text leaves the file byte for byte.
"$DORNCFG" prog delivered.cfg || fail "rewriting with the printed text"
cmp -s prog "$DORNEX" || fail "round trip changed the program file"

# A changed configuration is written, read back, and seen by the program:
# with key GENERIC and no VESA BIOS, 640x480 is a BIOS mode there.
sed -e 's/^chip_key .*/chip_key NCR/' -e 's/^chip_name .*/chip_name "Test board #1"/' \
  -e 's/^memory .*/memory 8/' -e 's/^menu_attr .*/menu_attr 0x4F/' delivered.cfg >changed.cfg
echo 'mode hi  0  2 1 0x4F02 0x0110 0x0000 0x0000   640  480   0 1280    0  64 1 0 1 0 1' >>changed.cfg
"$DORNCFG" prog changed.cfg || fail "rewriting with a changed text"
"$DORNCFG" prog >reread.cfg
diff <(grep -v '^#' changed.cfg) <(grep -v '^#' reread.cfg) >/dev/null || fail "changed text not read back"
cmp -s prog "$DORNEX" && fail "nothing changed"
"$DORNCFG" prog delivered.cfg && cmp -s prog "$DORNEX" || fail "restoring the delivered text"

# One setting changes one byte.
sed -e 's/^menu_attr .*/menu_attr 0x4F/' delivered.cfg >menu.cfg
"$DORNCFG" prog menu.cfg || fail "rewriting the menu colour"
changed=$( (cmp -l prog "$DORNEX" || true) | wc -l)
[ "$changed" = 1 ] || fail "menu_attr changed $changed bytes, not one"

# Refusals: nothing is written and the exit status is 2.
refuse() {
  local what="$1" edit="$2"
  cp "$DORNEX" prog
  sed -e "$edit" delivered.cfg >bad.cfg
  set +e
  "$DORNCFG" prog bad.cfg 2>err.txt
  local status=$?
  set -e
  [ "$status" = 2 ] || fail "$what: exit status $status, not 2"
  [ -s err.txt ] || fail "$what: no message"
  cmp -s prog "$DORNEX" || fail "$what: the program file was changed"
}
refuse "unknown key" 's/^chip_key .*/chip_key TS9000/'
refuse "key in lower case" 's/^chip_key .*/chip_key ts4000/'
refuse "memory units not a power of two" '/^mode 256 3/s/ 1 0 1 0 0$/ 1 3 1 0 0/'
refuse "memory units above the memory" '/^mode 256 3/s/ 1 0 1 0 0$/ 1 32 1 0 0/'
refuse "granularity zero" '/^mode 256 3/s/  64 1 0 1 0 0$/  0 1 0 1 0 0/'
refuse "granularity not dividing 64" '/^mode 256 3/s/  64 1 0 1 0 0$/  48 1 0 1 0 0/'
refuse "a gap in a table" '/^mode 256 2/d'
refuse "out of order" '/^mode 256 5/s/1024  768/ 600  768/'
refuse "wrong kind in the 256 table" '/^mode 256 0/s/^mode 256 0  1/mode 256 0  0/'
refuse "index beyond the table" 's/^mode 256 5/mode 256 10/'
refuse "an entry given twice" 's/^mode 256 5/mode 256 4/'
refuse "width 0" '/^mode 256 5/s/1024  768/   0  768/'
refuse "a field missing" '/^mode 256 5/s/ 0 0$//'
refuse "not a number" 's/^memory .*/memory lots/'
refuse "memory zero" 's/^memory .*/memory 0/'
refuse "name too long" 's/^chip_name .*/chip_name "01234567890123456789012345678901234567890123456789"/'
refuse "unknown setting" '$a colour blue'
refuse "no key line" '/^chip_key/d'

cp "$DORNEX" prog
printf 'mode hi 0  4 1 0x4F02 0x0112 0 0 640 480 123 1920 0 64 1 0 1 0 1\nmode hi 1  5 1 0x4F02 0x0113 0 0 640 480 123 2560 0 64 1 0 1 0 1\n' >hi.txt
cat delivered.cfg hi.txt >badhi.cfg
set +e; "$DORNCFG" prog badhi.cfg 2>/dev/null; status=$?; set -e
[ "$status" = 2 ] || fail "hi kinds must go richest first (status $status)"

# Usage and files that are not dornex.
"$DORNCFG" --help | grep "memory_units" >/dev/null || fail "--help does not describe the format"
set +e
"$DORNCFG" "$TESTS_DIR/e2e/lib.sh" >/dev/null 2>&1; status=$?
"$DORNCFG" no-such-file >/dev/null 2>&1; status2=$?
set -e
[ "$status" = 1 ] || fail "a file without the marker: status $status"
[ "$status2" = 1 ] || fail "a missing file: status $status2"

finish
