# cmake --install puts both programs and their manual pages under a prefix;
# the pages format without warnings and the installed dornex runs.
source "$(dirname "$0")/lib.sh"
BUILD_DIR="$(dirname "$DORNEX")"
cmake --install "$BUILD_DIR" --prefix "$WORK/prefix" >/dev/null || fail "cmake --install"
for f in bin/dornex bin/dorncfg lib/dornel/dornex-window share/man/man1/dornex.1 share/man/man1/dorncfg.1; do
  [ -e "$WORK/prefix/$f" ] || fail "installed: $f"
done
for page in dornex dorncfg; do
  out=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$WORK/prefix/share/man/man1/$page.1" 2>&1)
  [ -z "$out" ] || fail "$page.1 formats with warnings: $out"
  LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$WORK/prefix/share/man/man1/$page.1" 2>/dev/null | grep "SYNOPSIS" >/dev/null ||
    fail "$page.1 shows its synopsis"
done
"$WORK/prefix/bin/dornex" --help | grep "Host options" >/dev/null || fail "the installed dornex runs"
"$WORK/prefix/bin/dorncfg" "$WORK/prefix/bin/dornex" | grep "chip_key" >/dev/null ||
  fail "the installed dorncfg reads the installed dornex"
finish
