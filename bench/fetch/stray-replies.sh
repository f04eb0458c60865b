#!/usr/bin/env bash
# Wrong pictures stored from a server that sends a reply nobody asked for
# 0.2 s after each one (written ahead of the next reply when the next request
# comes first). Runs `stormtap-fetch --parallel=N` for one round over M
# entries, then asks the server for each picture again on a clean connection
# and compares. Run by hand from the build folder's parent:
#   bench/fetch/stray-replies.sh [BUILD_DIR] [N] [M] [MODE: stray|forged]
set -euo pipefail
build=${1:-build}
connections=${2:-3}
entries=${3:-60}
mode=${4:-stray}
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/one-round.sh"
start_radar_server "*=$mode,ms=200"
write_one_round_config "$entries"
mkdir -p "$work/truth"

XDG_STATE_HOME="$work/state" "$build/stormtap/stormtap-fetch" --config "$work/GLAVEN.CFG" \
  --parallel="$connections" >"$work/fetch.out" 2>&1 || true

curl -s "http://127.0.0.1:$port/control/reset" >/dev/null
wrong=0 stored=0
for file in "$work"/images/*1.gif; do
  site=$(basename "$file" 1.gif)
  curl -s -o "$work/truth/$site.gif" "http://127.0.0.1:$port/graphics/nexrad/$site"
  stored=$((stored + 1))
  cmp -s "$file" "$work/truth/$site.gif" || wrong=$((wrong + 1))
done
echo "--parallel=$connections, $mode: $wrong wrong of $stored stored, $entries entries"
grep -c 'nobody asked for' "$work/fetch.out" | sed 's/^/lines naming the server: /'
