# The timing loop the bench scripts share (sourced, not run).
# median_us CMD...: one warm-up run of CMD, then $N timed runs; prints the
# median in microseconds. CMD's output and exit status are ignored.
median_us() {
  "$@" >/dev/null 2>&1 || true
  local times=() t0 t1
  for _ in $(seq "$N"); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((N + 1) / 2))p"
}
