# The kinds of screen a picture is written from, for the writer tests
# (sourced after lib.sh). Each row of SCREENS:
#   name | dornex to run | host options | DOS options | kind
# 256: 256 colours (the picture's own mode); planar16: /E, a planar VGA
# mode; packed16: the VESA 1280 x 960 mode with two pixels a byte, the left
# one in the high nibble; s3packed16: the same mode on the S3, the left pixel
# in the low nibble; 8514: the 8514/A at 640 x 480; rgb15, rgb16, rgb24:
# direct-colour VESA modes at 640 x 480.
# kind: idx16 (16 colours), idx256 (256 colours), rgb15, rgb16, rgb24.
# The S3 and 8514/A rows run copies of dornex whose configuration block
# dorncfg rewrote: the S3 keeps the left pixel of a packed byte in the low
# nibble, which DORNEL knows only from its configured chip key (VESA mode
# probing would replace the key, so /V keeps the configured tables), and the
# 8514/A is reached only through a configured mode whose AX is 8514.
DORNCFG="$(cd "$(dirname "$DORNEX")" && pwd)/tools/dorncfg/dorncfg"
[ -x "$DORNCFG" ] || { echo "no dorncfg next to $DORNEX" >&2; exit 1; }

configured_dornex() {
  local name="$1"
  cp "$DORNEX" "$WORK/$name"
  cat >"$WORK/$name.cfg"
  "$DORNCFG" "$WORK/$name" "$WORK/$name.cfg" >/dev/null || { echo "dorncfg refused $name.cfg" >&2; exit 1; }
  rm -f "$WORK/$name.cfg"
}

configured_dornex dornex-s3 <<'EOF'
chip_name "S3"
chip_key S3
memory 16
menu_attr 0x1E
mode 256 0  1 1 0x0013 0 0 0   320  200 256  320  0 64 1 0 1 0 0
mode 256 1  1 1 0x4F02 0x101 0 0   640  480 256  640  0 64 1 0 1 0 1
mode 16  0  0 1 0x0012 0 0 0   640  480  16   80  0 64 4 1 1 0 0
mode 16  1  0 1 0x4F02 0x120 0 0  1280  960  16  640  0 64 1 0 1 0 1
EOF
configured_dornex dornex-8514 <<'EOF'
chip_name "IBM 8514/A"
chip_key TS4000
memory 16
menu_attr 0x1E
mode 256 0  1 1 8514 1 0 0   640  480 256  640  0 64 1 0 1 0 0
mode 16  0  0 1 0x0012 0 0 0   640  480  16   80  0 64 4 1 1 0 0
EOF

SCREENS=(
  "256|$DORNEX||/Z|idx256"
  "planar16|$DORNEX||/E /Z|idx16"
  "packed16|$DORNEX||/M15 /Z|idx16"
  "s3packed16|$WORK/dornex-s3|--chip=S3|/V /M12 /Z|idx16"
  "8514|$WORK/dornex-8514|--8514 --vesa=none|/Z|idx256"
  "rgb15|$DORNEX||/M24 /Z|rgb15"
  "rgb16|$DORNEX||/M33 /Z|rgb16"
  "rgb24|$DORNEX||/Z|rgb24"
)

# The SCREENS row of a name.
screen_row() {
  local s
  for s in "${SCREENS[@]}"; do
    [ "${s%%|*}" = "$1" ] && { echo "$s"; return; }
  done
  echo "no screen $1" >&2
  exit 1
}

# The bits of each component a screen kind holds (written.py's BITS).
screen_bits() {
  case "$1" in
    rgb15) echo 5 ;;
    rgb16) echo 5 ;;
    rgb24) echo 8 ;;
    *) echo 6 ;;
  esac
}

# Runs dornex on a screen (a SCREENS row or a name) headless with a key
# script on a picture; sets $status.
run_screen() {
  local screen="$1" keys="$2" file="$3"
  case "$screen" in *"|"*) ;; *) screen="$(screen_row "$screen")" ;; esac
  local name binary hopts dopts kind
  IFS='|' read -r name binary hopts dopts kind <<<"$screen"
  set +e
  # shellcheck disable=SC2086
  "$binary" --host=headless --state=none $hopts --keys="$keys" $dopts "$file" >"$WORK/stdout" 2>"$WORK/stderr"
  status=$?
  set -e
}

screen_kind() { echo "${1##*|}"; }
screen_name() { echo "${1%%|*}"; }

# A true-colour picture for the direct-colour screens.
convert -size 321x200 plasma:fractal -type TrueColor BMP3:RGB.BMP

# The writers that store palette indices refuse a direct-colour screen at
# once: a beep, no question, no box, no file. KEY is the writer's key,
# FILES the names it would write.
check_refuses_direct_colour() {
  local key="$1" id f
  shift
  for id in rgb15 rgb16 rgb24; do
    rm -f "$@"
    run_screen "$id" "{Shot a.png}${key}{Shot s.png}{Esc}" RGB.BMP
    [ "$status" -eq 0 ] || fail "$id, key $key: exit status $status"
    /usr/bin/python3 "$TESTS_DIR/e2e/compare.py" same a.png s.png >/dev/null ||
      fail "$id, key $key: the screen changed (a question or a box)"
    for f in "$@"; do
      if [ -e "$f" ]; then fail "$id, key $key: $f was written"; fi
    done
  done
  return 0
}
