#!/usr/bin/env bash
# Sets up and builds DORNEL if needed (dornex and dornex-window only, not
# the tests and benchmarks), then runs it with the arguments given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -x "$root/build/dornex" ] || DORNEL_TARGET=dornex "$root/scripts/setup.sh" >&2
exec "$root/build/dornex" "$@"
