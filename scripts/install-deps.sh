#!/usr/bin/env bash
# Installs the Debian 12 packages that Stormtap needs, and only those that are
# missing: what building, packaging and running it need, and with --test what
# the tests need besides. Uses sudo when not run as root.
set -euo pipefail

packages=(
  # build and package
  cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev libgif-dev libcurl4-openssl-dev dpkg-dev file
  # OpenSSL's headers: the fetch asks libcurl's TLS library what a failed handshake was
  libssl-dev
  # run: the window's platform plugin, the SVG pictures, the fonts that
  # stand in for the window's Windows fonts, and the trusted certificates of https
  qt6-qpa-plugins libqt6svg6 fonts-liberation fonts-comic-neue fonts-dejavu-core ca-certificates
)
if [ "${1:-}" = --test ]; then
  packages+=(
    # tsarelay: cross compilers, Wine for its behaviour tests, an emulator for its 32-bit code
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 libunicorn-dev
    # fuzzing the file readers, benchmarks, screenshots and tray checks
    clang libclang-rt-14-dev curl xvfb xauth
    # the https tests make their certificate authority and certificates with it
    openssl
    # checking the package: validators, and a launcher that reads desktop entries
    desktop-file-utils appstream libglib2.0-bin
    # checking the package as Debian would: no error and no warning from lintian
    lintian
    # checking stormtap-fetch's user unit as systemd reads it (systemd-analyze)
    systemd
    # the viewer's tests read a saved loop with another program's reader (identify)
    imagemagick
  )
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another apt (an update running in the background, say) may hold the dpkg
# lock: wait for it, a bounded time, rather than fail at once.
lock_wait=600
apt_get() {
  local waited=0 output
  while ! output=$($sudo env LC_ALL=C apt-get "$@" 2>&1); do
    if [[ $output != *"Could not get lock"* ]] || [ "$waited" -ge "$lock_wait" ]; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] ||
      echo "Another package manager holds the lock; waiting for it (at most $((lock_wait / 60)) minutes)..."
    sleep 5
    waited=$((waited + 5))
  done
  [ -z "$output" ] || printf '%s\n' "$output"
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
