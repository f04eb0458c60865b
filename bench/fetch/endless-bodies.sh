#!/usr/bin/env bash
# Peak memory of stormtap-fetch --parallel=N when every reply is an endless
# body: the replies share one budget (128 MiB), so the peak stays far under
# N x 64 MiB. Run by hand from the build folder's parent:
#   bench/fetch/endless-bodies.sh [BUILD_DIR] [N]
# Prints the peak resident set (VmHWM) and how the entries ended.
set -euo pipefail
build=${1:-build}
connections=${2:-64}
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/one-round.sh"
start_radar_server '*=chunked'
write_one_round_config "$connections"

"$build/stormtap/stormtap-fetch" --config "$work/GLAVEN.CFG" --parallel="$connections" --quiet \
  >"$work/fetch.out" 2>&1 &
fetch=$!
peak=0
while kill -0 "$fetch" 2>/dev/null; do
  now=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$fetch/status" 2>/dev/null || true)
  [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
  sleep 0.05
done
wait "$fetch" || true
echo "peak VmHWM: $((peak / 1024)) MB with --parallel=$connections"
echo "too large: $(grep -c 'Failed too large' "$work/fetch.out" || true) of $connections entries"
