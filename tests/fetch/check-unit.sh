#!/usr/bin/env bash
# Installs the build into a temporary prefix (with a blank in it) and checks the
# systemd user unit there as systemd reads it: systemd-analyze must find nothing
# to say, and the unit must run the installed fetcher until it is stopped,
# restart it after any end but a broken GLAVEN.CFG (2) or a rejected password (3).
#   check-unit.sh <build folder>
set -euo pipefail
build=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v systemd-analyze >/dev/null || fail "systemd-analyze is missing (./test.sh installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/a prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
unit="$prefix/lib/systemd/user/stormtap-fetch.service"
[ -f "$unit" ] || fail "no unit at $unit"

# systemd-analyze needs a runtime folder of its own; it exits 0 even when it
# warns, so anything it prints about our unit is a finding. It also loads the
# machine's other user units and may complain about them (socket paths below a
# long runtime folder, say): those are not ours to judge.
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
output=$(systemd-analyze verify --user "$unit" 2>&1) || fail "systemd-analyze verify: $output"
findings=$(printf '%s\n' "$output" | grep -F stormtap-fetch || true)
[ -z "$findings" ] || fail "systemd-analyze verify: $findings"

grep -qxF "ExecStart=\"$prefix/lib/stormtap/stormtap-fetch\" --until-stopped" "$unit" ||
  fail "ExecStart does not run the installed fetcher until stopped: $(grep ExecStart "$unit")"
grep -qx 'Restart=always' "$unit" || fail "the unit is not restarted whatever ends it"
grep -qx 'RestartPreventExitStatus=2 3' "$unit" || fail "exit statuses 2 and 3 are restarted"
echo "unit checked: $unit"
