# The peer PCX and Targa files of ../shared/corpus/pcx and ../shared/corpus/tga:
# none crashes or hangs; each shows what its reference shows (the PNG beside
# it where the set has one, which also settles the Targa orientation; else
# netpbm's decode of a PCX file, Pillow's of a Targa file), or ends with a clean result, and the table
# says why for every file not compared. True-colour pictures are compared
# exactly (the default board shows them in a 24-bit mode; 16-bit Targa within
# its 5 bits a component), palette and grey pictures within the DAC's 6 bits.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
CORPUS="${DORNEL_CORPUS:-$TESTS_DIR/../../shared/corpus}"
[ -d "$CORPUS/pcx" ] || { echo "no corpus at $CORPUS: skipped"; finish; exit 0; }
$PY "$TESTS_DIR/e2e/truecolour_corpus.py" "$DORNEX" "$CORPUS" "$TESTS_DIR/e2e/truecolour.py" || fail "corpus"
finish
