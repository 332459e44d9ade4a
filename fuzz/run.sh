#!/usr/bin/env bash
# The fuzz stage of the test command, for every target:
#  1. each saved regression input (fuzz/regressions/TARGET/) is run once,
#     under the sanitizers: any failure there fails the stage;
#  2. the target explores for a bounded time from the seeds kept in the
#     repository (fuzz/seeds/TARGET/), and from ../shared/corpus when it is
#     beside the project.
# A crash or sanitizer report found while exploring fails the stage; its
# input is saved under BUILD/fuzz-findings/TARGET/ and printed in hex, to be
# kept in fuzz/regressions/ once mended. A timeout or an out-of-memory found
# while exploring may come from a loaded machine: the input is run again
# alone and fails the stage only when it fails again; exploring then goes
# on for the time left.
#
# Usage: fuzz/run.sh BUILD [SECONDS_FIRST] [SECONDS_EACH] [TARGET...]
#   BUILD: the fuzz build folder (cmake -DDORNEL_FUZZ=ON); SECONDS_FIRST is
#   the GIF target's exploring time (default 60), SECONDS_EACH every other's
#   (default 15); with TARGETs only those run.
set -uo pipefail
cd "$(dirname "$0")/.."
build="$1"
first_seconds="${2:-60}"
each_seconds="${3:-15}"
shift $(( $# < 3 ? $# : 3 ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] &&
  targets=(gif bmp tiff pcx targa pictor colorix viewer iff cut macpaint bif)

limits=(-timeout=10 -rss_limit_mb=2048)
failed=0
findings="$build/fuzz-findings"

# Files of a picture set in ../shared/corpus that seed a target: its folder
# and the name patterns of its type.
corpus_of() {
  case "$1" in
    gif) echo "gif *.gif" ;;
    bmp) echo "bmp *.bmp" ;;
    tiff) echo "tiff *.tif *.tiff" ;;
    pcx) echo "pcx *.pcx" ;;
    targa) echo "tga *.tga" ;;
    iff) echo "iff *.lbm *.iff" ;;
    *) echo "" ;;
  esac
}

save_finding() {  # target file kind
  mkdir -p "$findings/$1"
  cp "$2" "$findings/$1/"
  echo "FUZZ $1: $3 on $(basename "$2") ($(stat -c %s "$2") bytes), saved in $findings/$1/; hex:"
  head -c 4096 "$2" | xxd -p
}

# Runs one input alone; 0 when the target comes through it.
run_alone() {  # binary file log
  "$1" "${limits[@]}" "$2" >"$3" 2>&1
}

replay() {  # target binary
  local dir="fuzz/regressions/$1" log status=0 f
  [ -d "$dir" ] || return 0
  log="$(mktemp)"
  for f in "$dir"/*; do
    [ -f "$f" ] || continue
    # A timeout is retried once, as while exploring: only one that happens
    # twice is the program's.
    if ! run_alone "$2" "$f" "$log" && ! { grep -q 'libFuzzer: timeout' "$log" && run_alone "$2" "$f" "$log"; }; then
      echo "FUZZ $1: the regression input $f fails again:"
      tail -n 30 "$log"
      status=1
    fi
  done
  rm -f "$log"
  [ $status -eq 0 ] && echo "fuzz $1: $(find "$dir" -type f | wc -l) regression input(s) pass"
  return $status
}

explore() {  # target binary seconds
  local work seeds corpus log left start rc a kind spec set patterns p
  work="$(mktemp -d)"
  corpus="$work/corpus"
  seeds="$work/seeds"
  log="$work/log"
  mkdir -p "$corpus" "$seeds"
  cp fuzz/seeds/"$1"/* "$seeds"/ 2>/dev/null
  spec="$(corpus_of "$1")"
  if [ -n "$spec" ] && [ -d "../shared/corpus/${spec%% *}" ]; then
    set="${spec%% *}"
    patterns=(${spec#* })
    for p in "${patterns[@]}"; do
      find "../shared/corpus/$set" -type f -iname "$p" -size -200k -exec cp {} "$seeds"/ \;
    done
  fi
  left="$3"
  local status=0 runs=0
  while [ "$left" -gt 0 ]; do
    start=$SECONDS
    "$2" "$corpus" "$seeds" -max_total_time="$left" "${limits[@]}" -artifact_prefix="$work/" \
      -print_final_stats=1 >"$log" 2>&1
    rc=$?
    runs=$(( runs + $(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1 | grep . || echo 0) ))
    left=$(( left - (SECONDS - start) ))
    local found=0
    for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -f "$a" ] || continue
      found=1
      kind="$(basename "$a")"
      kind="${kind%%-*}"
      case "$kind" in
        crash|leak)
          tail -n 40 "$log"
          save_finding "$1" "$a" "$kind"
          status=1 ;;
        *)
          local alone_start=$SECONDS
          if run_alone "$2" "$a" "$work/alone.log"; then
            # Kept for a look: an input near the limit is worth making faster.
            mkdir -p "$findings/$1/passed-alone"
            cp "$a" "$findings/$1/passed-alone/"
            echo "fuzz $1: a $kind while exploring did not happen again alone ($((SECONDS - alone_start)) s;" \
              "kept in $findings/$1/passed-alone/); going on"
          else
            tail -n 20 "$work/alone.log"
            save_finding "$1" "$a" "$kind (again when run alone)"
            status=1
          fi ;;
      esac
      rm -f "$a"
    done
    if [ $found -eq 0 ] && [ $rc -ne 0 ]; then
      echo "FUZZ $1: the fuzzer ended with status $rc:"
      tail -n 20 "$log"
      status=1
    fi
    [ $status -ne 0 ] && break
    [ $found -eq 0 ] && break
  done
  [ $status -eq 0 ] && echo "fuzz $1: explored ${3} s, $runs runs, no finding"
  rm -rf "$work"
  return $status
}

for t in "${targets[@]}"; do
  bin="$build/fuzz/${t}_fuzz"
  if [ ! -x "$bin" ]; then
    echo "FUZZ $t: $bin is not built"
    failed=1
    continue
  fi
  seconds="$each_seconds"
  [ "$t" = gif ] && seconds="$first_seconds"
  replay "$t" "$bin" || failed=1
  explore "$t" "$bin" "$seconds" || failed=1
done
[ $failed -eq 0 ] && echo "fuzz: every target passed" || echo "fuzz: FAILED"
exit $failed
