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

"$build/tools/radarserver/radarserver" --sites app/data/SITES.DAT --port 0 \
  --misbehave '*=chunked' >"$work/server.out" 2>&1 &
server=$!
until grep -q '^listening' "$work/server.out" 2>/dev/null; do sleep 0.1; done
port=$(sed -n 's/^listening 127.0.0.1:\([0-9]*\)$/\1/p' "$work/server.out")

# GLAVEN.CFG: one round of N entries (one site each, product 0), sequential names.
mkdir -p "$work/images"
{
  printf '"127.0.0.1"\r\n%s\r\n""\r\n""\r\n3\r\n1\r\n1\r\n"%s/"\r\n' "$port" "$work/images"
  tr -d '\r' <app/data/SITES.DAT | awk -v n="$connections" \
    '/^"[A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9]"$/ && count < n { count++; printf "%s\r\n%s\r\n0\r\n", $0, $0 }'
} >"$work/GLAVEN.CFG"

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
