#!/usr/bin/env bash
# Installs what is missing, builds Stormtap, stormtap-fetch and stormtap-viewer
# in Release mode and starts Stormtap.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
if [ "${1:-}" = --demo ]; then
  exec scripts/demo.sh
fi
# AUTO: tsarelay is built only when its tools are there, as in a fresh build
# folder, even if an earlier configure asked for it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTORMTAP_TSARELAY=AUTO >/dev/null
# stormtap_docs: the manual pages and the changelog, so that `cmake --install build`
# works after this script too.
cmake --build build -j2 --target stormtap stormtap-fetch stormtap-viewer stormtap_docs

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set): run it under Xvfb instead: xvfb-run -a ./run.sh" >&2
  exit 1
fi
exec build/stormtap/stormtap "$@"
