# The kept screen only ever replaces a regular file of its own: a folder, a
# device, a FIFO or a planted link at the state path is refused with a note
# and the run goes on; runs sharing one state file each read a whole screen
# and say why whenever a save is lost.
source "$(dirname "$0")/lib.sh"
export XDG_DATA_HOME="$WORK/data"

state_run() {  # the state path, then the DOS arguments
  local state="$1"
  shift
  set +e
  timeout 60 "$DORNEX" --host=headless --state="$state" "$@" >stdout 2>stderr </dev/null
  status=$?
  set -e
}

mkdir folder
state_run folder '/?'
[ "$status" -eq 0 ] || fail "folder: exit status $status"
grep -q "not kept in folder: it is a folder" stderr || fail "folder: $(cat stderr)"
[ -d folder ] && [ -z "$(ls -A folder)" ] || fail "folder: changed"

echo precious >victim
ln -s victim link
state_run link '/?'
[ "$status" -eq 0 ] || fail "link: exit status $status"
grep -q "not kept in link: it is a symbolic link" stderr || fail "link: $(cat stderr)"
[ -L link ] && [ "$(cat victim)" = precious ] || fail "link: the link or its target changed"

mkfifo fifo
state_run fifo '/?'
[ "$status" -eq 0 ] || fail "fifo: exit status $status (a hang ends in 124)"
grep -q "not kept in fifo" stderr || fail "fifo: $(cat stderr)"
[ -p fifo ] || fail "fifo: replaced"

state_run /dev/null '/?'
[ "$status" -eq 0 ] || fail "/dev/null: exit status $status"
grep -q "not kept in /dev/null" stderr || fail "/dev/null: $(cat stderr)"
[ -c /dev/null ] || fail "/dev/null is no longer a device"

# A regular file is kept, and nothing else is left beside it.
mkdir kept
state_run kept/screen '/?'
[ "$status" -eq 0 ] && [ ! -s stderr ] || fail "kept: $status $(cat stderr)"
[ "$(ls -A kept)" = screen ] || fail "kept: left $(ls -A kept)"

# ---- Four runs at once, thirty times each, on one state file.
mkdir shared
for j in 1 2 3 4; do
  (
    for i in $(seq 30); do
      "$DORNEX" --host=headless --state=shared/screen '/?' >/dev/null 2>>"err$j" </dev/null || echo "status $?" >>"err$j"
    done
  ) &
done
wait
cat err1 err2 err3 err4 >errs
[ ! -s errs ] || fail "concurrent runs said: $(sort errs | uniq -c | head)"
[ "$(ls -A shared)" = screen ] || fail "concurrent runs left $(ls -A shared)"

finish
