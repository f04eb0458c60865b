#!/bin/sh
# Runs one test command in a world of its own, so that what the machine holds
# cannot change the result:
#   run-isolated.sh <folder> <command> [arguments...]
# <folder> (in the build tree) is emptied and gets the test's home and XDG
# folders, fresh on every run; what a failed test left there can be looked at
# until its next run. The program's own texts (dates, numbers) are in one
# fixed locale. The system's messages (strerror) stay in the caller's
# language when this machine has it, so the tests that check them keep
# comparing with what the system says instead of with English.
set -eu
world=$1
shift

if [ -e "$world" ]; then
  chmod -R u+rwX "$world" 2>/dev/null || true # a test may leave read-only folders
  rm -rf "$world"
fi
for folder in home config state data cache runtime; do
  mkdir -p "$world/$folder"
done
chmod 700 "$world/runtime"
export HOME="$world/home"
export XDG_CONFIG_HOME="$world/config" XDG_STATE_HOME="$world/state" XDG_DATA_HOME="$world/data"
export XDG_CACHE_HOME="$world/cache" XDG_RUNTIME_DIR="$world/runtime"
unset XDG_CONFIG_DIRS XDG_DATA_DIRS

messages=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
unset LANGUAGE LC_ALL LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES LC_PAPER LC_NAME \
  LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
export LANG=C.UTF-8
# A locale this machine lacks would make the C library drop every category
# back to plain C (and Qt warn about it), so only one that is there is kept.
if [ -n "$messages" ] && [ -z "$(LC_ALL="$messages" locale 2>&1 >/dev/null)" ]; then
  export LC_MESSAGES="$messages"
fi

exec "$@"
