#!/usr/bin/env bash
# Sets up and builds DORNEL if needed, then runs it with the arguments given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -x "$root/build/dornex" ] || "$root/scripts/setup.sh" >&2
exec "$root/build/dornex" "$@"
