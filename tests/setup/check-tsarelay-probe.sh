#!/usr/bin/env bash
# Configures a project that decides about tsarelay as the real one does, on a
# machine with the mingw-w64 cross compilers, with Unicorn hidden (its headers
# and library are looked for below an empty root only): AUTO must succeed with
# one line that names what is missing and how to get it, and leave tsarelay
# out; ON must fail with that line.
#   check-tsarelay-probe.sh <source folder>
set -euo pipefail
source=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v i686-w64-mingw32-gcc >/dev/null || fail "the mingw-w64 cross compiler is missing (./test.sh installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty-root"
configure() {
  cmake -S "$source/tests/setup/tsarelay-probe" -B "$work/build-$1" -DSTORMTAP_SOURCE_DIR="$source" \
    -DSTORMTAP_TSARELAY="$1" -DCMAKE_FIND_ROOT_PATH="$work/empty-root" \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    >"$work/$1.out" 2>"$work/$1.err"
}

configure AUTO || { cat "$work/AUTO.out" "$work/AUTO.err"; fail "configure with AUTO failed"; }
grep -qxF -- "-- probe: tsarelay built: OFF" "$work/AUTO.out" || { cat "$work/AUTO.out"; fail "tsarelay is built without Unicorn"; }
lines=$(grep -c tsarelay "$work/AUTO.err" || true)
[ "$lines" = 1 ] || { cat "$work/AUTO.err"; fail "configure said $lines lines about tsarelay, not one"; }
line=$(grep tsarelay "$work/AUTO.err")
[[ $line == *"Unicorn"* && $line == *"apt-get install"*"libunicorn-dev"* ]] ||
  fail "the line does not say what is missing and how to get it: $line"
[[ $line != *"mingw32-gcc"* ]] || fail "the line names the cross compiler, which is there: $line"

configure ON && fail "configure with ON succeeded without Unicorn"
grep -qF "libunicorn-dev" "$work/ON.err" || { cat "$work/ON.err"; fail "ON fails without naming Unicorn's package"; }
echo "tsarelay is left out with one line when Unicorn is missing: $line"
