# Shared helpers for the end-to-end tests: bash test_x.sh DORNEX TESTS_DIR
set -euo pipefail
# Under pipefail, 'big output | grep -q' can fail by chance: grep leaves at the
# first match and the writer dies of SIGPIPE. Such checks read everything:
# '| grep PATTERN >/dev/null'.
DORNEX="$1"
TESTS_DIR="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs dornex headless in $WORK with its own kept-screen file; sets $status.
run_dornex() {
  set +e
  "$DORNEX" --host=headless --state="$WORK/screen.state" "$@" >"$WORK/stdout" 2>"$WORK/stderr"
  status=$?
  set -e
}

# batch ARGS...: runs dornex as given (a batch conversion, --info) in the
# current directory, its output in ./stdout and ./stderr; sets $status.
batch() {
  set +e
  "$DORNEX" "$@" >stdout 2>stderr
  status=$?
  set -e
}

# Line N (0-based) of a text dump, trailing blanks removed.
text_row() { sed -n "$(($2 + 1))p" "$1" | sed 's/ *$//'; }

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
