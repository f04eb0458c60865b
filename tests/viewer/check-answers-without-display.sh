#!/bin/sh
# --help and --version answer on a machine without a display (over ssh, in a
# container), while a plain start says that a display is needed.
#   check-answers-without-display.sh <stormtap-viewer> <version>
set -eu
viewer=$1
version=$2
fail() { echo "check-answers-without-display: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

help=$("$viewer" --help) || fail "--help ended with status $?"
printf '%s\n' "$help" | grep -q '^Usage: ' || fail "--help printed no usage: $help"
printf '%s\n' "$help" | grep -q -- '--version' || fail "--help does not offer --version: $help"
answer=$("$viewer" --version) || fail "--version ended with status $?"
[ "$answer" = "stormtap-viewer $version" ] || fail "--version printed: $answer"

if "$viewer" 2>/dev/null; then
  fail "started without a display"
fi
"$viewer" 2>&1 | grep -q 'no display found' || fail "a start without a display does not say why"
echo "stormtap-viewer answers --help and --version without a display"
