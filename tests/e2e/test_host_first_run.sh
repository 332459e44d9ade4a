# A first run as a new user makes it: host file names of any shape, what
# DORNEL says reaching the terminal (standard error and a non-zero status for
# a run that ends in a message, the usage text on standard output, a script
# that ran out), the fallback when no display is there, and the host's own
# complaints about its options and about files it cannot write or read.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
export XDG_DATA_HOME="$WORK/data"

convert -size 200x120 plasma:fractal -colors 256 pic.gif
cp pic.gif holiday-2024.gif
cp pic.gif "a long name.gif"
COMPARE="$TESTS_DIR/e2e/compare.py"

# ---- Host names that are not 8.3 name their files: the screen is the one the
# 8.3 name gives, and that one is the picture (against an independent decode).
run_dornex --state=none --keys='{Shot ref.png}{Esc}' /Z pic.gif
[ "$status" -eq 0 ] || fail "pic.gif: exit status $status: $(cat stderr)"
$PY "$COMPARE" check ref.png pic.gif >/dev/null || fail "pic.gif: the screen is not the picture"
for name in holiday-2024.gif "a long name.gif"; do
  rm -f shot.png
  run_dornex --state=none --keys='{Shot shot.png}{Esc}' /Z "$name"
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat stderr)"
  [ ! -s stderr ] || fail "$name: said $(cat stderr)"
  $PY "$COMPARE" same ref.png shot.png >/dev/null || fail "$name: the picture is not on the screen"
done

# ---- A run that ends in a message says it on standard error too.
printf 'GIF12z and then nothing of a picture' > bad.gif
mkfifo pipe.gif
mkdir folder.gif
ln -s /dev/zero zero.gif
message_case() {  # what the message says, then the DOS arguments
  local want="$1"
  shift
  run_dornex --state=none --keys='{Esc}' "$@"
  [ "$status" -ne 0 ] || fail "$*: exit status 0"
  grep -qF -- "$want" stderr || fail "$*: standard error lacks '$want': $(cat stderr)"
  [ "$(wc -l <stderr)" -eq 1 ] || fail "$*: more than one line: $(cat stderr)"
}
message_case 'BAD.GIF is not a valid GIF file' bad.gif
# Opening a FIFO must not wait for a writer: the run ends at once.
message_case "Can't open PIPE.GIF" pipe.gif
message_case "Can't open C:FOLDER.GIF" /R folder.gif
# A link out of the drive (here to a device) reads as a missing file.
message_case "Can't open C:ZERO.GIF" /R zero.gif

# ---- The usage screen's text is on standard output.
run_dornex --state=none '/?'
[ "$status" -eq 0 ] || fail "/?: exit status $status"
grep -qF 'DORNEL has 3 modes of operation from the DOS command line:' stdout || fail "/?: no usage text on standard output"
grep -qF '/z inhibits printing the filename as a picture is displayed.' stdout || fail "/?: the usage text is cut"
[ "$(tail -n 1 stdout)" != "" ] || fail "/?: trailing blank lines"
[ ! -s stderr ] || fail "/?: said $(cat stderr)"

# ---- A script that runs out says so; a run without any script too.
run_dornex --state=none --keys='{Right}' /Z pic.gif
[ "$status" -eq 3 ] || fail "ran out: exit status $status"
grep -q 'key script ran out' stderr || fail "ran out: nothing said: $(cat stderr)"
run_dornex --state=none /Z pic.gif
[ "$status" -eq 3 ] || fail "no script: exit status $status"
grep -q 'no key script' stderr || fail "no script: nothing said: $(cat stderr)"

# ---- No display: one line, then the run goes on as the automatic choice would.
for env in "DISPLAY=:97" "DISPLAY=" ; do
  set +e
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$env" "$DORNEX" --host=sdl --state=none --keys='{Esc}' '/?' >stdout 2>stderr </dev/null
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "$env --host=sdl: exit status $status: $(cat stderr)"
  [ "$(wc -l <stderr)" -eq 1 ] && grep -q 'running headless' stderr || fail "$env --host=sdl: $(cat stderr)"
  grep -qF 'DORNEL has 3 modes' stdout || fail "$env --host=sdl: no usage text"
done
# SDL's invisible drivers do not count as a display.
set +e
DISPLAY=:97 SDL_VIDEODRIVER=offscreen "$DORNEX" --host=sdl --state=none '/?' >stdout 2>stderr </dev/null
status=$?
set -e
[ "$status" -eq 0 ] && grep -q "invisible 'offscreen'" stderr || fail "offscreen driver: $status $(cat stderr)"

# ---- The host's options and files.
host_error() {  # the line expected, then the arguments
  local want="$1"
  shift
  set +e
  "$DORNEX" --state=none "$@" >stdout 2>stderr </dev/null
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "$*: exit status $status"
  grep -qF -- "$want" stderr || fail "$*: standard error lacks '$want': $(cat stderr)"
}
host_error 'dornex: unknown option --typo' --typo /?
host_error 'host options come first' --host=headless pic.gif --shot=x.png
host_error '--shot=nowhere/x.png: there is no folder nowhere' --host=headless --shot=nowhere/x.png /?
host_error '--text=folder.gif: it is a folder' --host=headless --text=folder.gif /?
host_error '--keys-file=folder.gif: cannot read the file: it is a folder' --host=headless --keys-file=folder.gif /?
host_error '--keys-file=none.txt: cannot read the file: No such file or directory' --host=headless --keys-file=none.txt /?
# A capture that fails during the run is said and fails the run.
run_dornex --state=none --keys='{Shot nowhere/a.png}{Esc}' /Z pic.gif
[ "$status" -eq 2 ] || fail "failed {Shot}: exit status $status"
grep -qF 'cannot write nowhere/a.png' stderr || fail "failed {Shot}: $(cat stderr)"

finish
