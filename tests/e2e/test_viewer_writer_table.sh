# Every writer key after /C, after /L and after an F overlay, on a 256-colour
# and a planar 16-colour screen, its conversion question answered Y and N:
# the table is in viewer_table.py.
source "$(dirname "$0")/lib.sh"
/usr/bin/python3 "$TESTS_DIR/e2e/viewer_table.py" "$DORNEX" "$WORK" writers || fail "viewer writer table"
finish
