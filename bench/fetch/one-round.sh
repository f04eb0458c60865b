# Sourced by the scripts beside it, run from the build folder's parent, after
# they set `build` and `work`: the local radar server and a GLAVEN.CFG of one
# round over it.

# Starts the radar server with the given misbehaviour; sets `server` (its
# process) and `port`.
start_radar_server() {
  "$build/tools/radarserver/radarserver" --sites app/data/SITES.DAT --port 0 \
    --misbehave "$1" >"$work/server.out" 2>&1 &
  server=$!
  until grep -q '^listening' "$work/server.out" 2>/dev/null; do sleep 0.1; done
  port=$(sed -n 's/^listening 127.0.0.1:\([0-9]*\)$/\1/p' "$work/server.out")
}

# $work/GLAVEN.CFG: one round of N entries (one site each, product 0),
# sequential names, stored in $work/images.
write_one_round_config() {
  mkdir -p "$work/images"
  {
    printf '"127.0.0.1"\r\n%s\r\n""\r\n""\r\n3\r\n1\r\n1\r\n"%s/"\r\n' "$port" "$work/images"
    tr -d '\r' <app/data/SITES.DAT | awk -v n="$1" \
      '/^"[A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9]"$/ && count < n { count++; printf "%s\r\n%s\r\n0\r\n", $0, $0 }'
  } >"$work/GLAVEN.CFG"
}
