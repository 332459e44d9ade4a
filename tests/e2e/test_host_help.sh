#!/bin/bash
# dornex --help lists every host option and the key-script language; bad host
# options and bad scripts end with status 2 and a one-line message.
DORNEX="$1"
fail() { echo "FAIL: $*"; exit 1; }

help=$("$DORNEX" --help) || fail "--help exited with $?"
for word in '--host=sdl|tty|headless' --keys= --keys-file= --shot= --text= --clock=real \
            --adapter=vga --chip=KEY --vram=KB --vesa= --8514 --no-mouse --dos-free=KB \
            --mount=X:DIR --state=FILE --scale=N '--aspect=on|off' --help --vesa-mode=WxH \
            --stop-when-larger \
            '{Enter}' '{Esc}' '{Alt+F1}' '{Ctrl+Break}' '{Move X Y}' '{Click L X Y}' \
            '{Wait S}' '{Shot FILE}' '{Text FILE}' '{!Esc}' TS4000HI ACUMOS; do
  grep -qF -- "$word" <<<"$help" || fail "--help does not mention $word"
done

check_refused() {
  local expect="$1"; shift
  err=$("$DORNEX" --state=none --host=headless "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" = 2 ] || fail "$* exited with $status, not 2"
  [ "$(wc -l <<<"$err")" = 1 ] || fail "$*: message is not one line: $err"
  grep -qF -- "$expect" <<<"$err" || fail "$*: message '$err' does not name '$expect'"
}
check_refused --vram --vram=12
check_refused --vram --vram=2097152
check_refused --vesa-mode --vesa-mode=0x480
check_refused --vesa-mode --vesa-mode=40000x10
check_refused --vesa-mode --vesa-mode=640
check_refused --chip --chip=NOSUCH
check_refused --frob --frob
check_refused --mount --mount=Q:/no/such/dir/at/all
check_refused "position 4" '--keys=ab{Nope}'
check_refused "--keys-file" --keys-file=/no/such/script
check_refused --aspect --aspect=wide
echo "ok"
