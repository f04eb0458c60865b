#!/usr/bin/env bash
# Builds the Debian package into a temporary folder and checks it: its name,
# its file list, its dependencies, lintian (no error, no warning), its desktop
# entries and AppStream metadata (with the validators), that removing it
# disables stormtap-fetch's user unit for every user who enabled it, and that
# `cmake --install` to a prefix with blanks and quotes lays out the same files
# with a desktop entry that starts the program.
#   check-package.sh <build folder> <version>
set -euo pipefail
build=$1
version=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli gio; do
  command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/out/stormtap_${version}-1_amd64.deb
[ -f "$deb" ] || { ls "$work/out"; fail "no $(basename "$deb")"; }

# The file list: everything below /usr, the program directory and the desktop parts there.
dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sed 's|/$||' >"$work/list"
grep -v '^\./usr\(/\|$\)' "$work/list" && fail "files outside /usr"
for expected in \
  './usr/bin/stormtap -> ../lib/stormtap/stormtap' \
  './usr/lib/stormtap/stormtap' \
  './usr/lib/stormtap/SITES.DAT' \
  './usr/share/applications/stormtap.desktop' \
  './usr/share/icons/hicolor/scalable/apps/stormtap.svg' \
  './usr/share/metainfo/org.stormtap.Stormtap.metainfo.xml' \
  './usr/bin/stormtap-viewer -> ../lib/stormtap/stormtap-viewer' \
  './usr/lib/stormtap/stormtap-viewer' \
  './usr/share/applications/stormtap-viewer.desktop' \
  './usr/share/icons/hicolor/scalable/apps/stormtap-viewer.svg' \
  './usr/bin/stormtap-fetch -> ../lib/stormtap/stormtap-fetch' \
  './usr/lib/stormtap/stormtap-fetch' \
  './usr/lib/systemd/user/stormtap-fetch.service' \
  './usr/share/doc/stormtap/copyright' \
  './usr/share/doc/stormtap/changelog.Debian.gz' \
  './usr/share/man/man1/stormtap.1.gz' \
  './usr/share/man/man1/stormtap-fetch.1.gz' \
  './usr/share/man/man1/stormtap-viewer.1.gz'; do
  grep -qxF "$expected" "$work/list" || { cat "$work/list"; fail "the package lacks $expected"; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for expected in libqt6widgets6 libcurl4 libqt6svg6 libgif7 fonts-liberation fonts-comic-neue fonts-dejavu-core ca-certificates; do
  [[ "$depends" == *"$expected"* ]] || fail "Depends lacks $expected: $depends"
done

# lintian exits 0 on warnings unless asked; info tags pass (the packaging says why).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian finds errors or warnings"; }

dpkg-deb -x "$deb" "$work/root"
shopt -s nullglob
entries=("$work"/root/usr/share/applications/*.desktop)
metainfo=("$work"/root/usr/share/metainfo/*.xml)
[ ${#entries[@]} -gt 0 ] && [ ${#metainfo[@]} -gt 0 ] || fail "no desktop entry or no metainfo"
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
  exec_path=$(sed -n 's/^Exec="\([^"]*\)".*/\1/p' "$entry")
  [ -x "$work/root$exec_path" ] || fail "$(basename "$entry") starts $exec_path, which the package does not hold"
done
for file in "${metainfo[@]}"; do
  appstreamcli validate --no-net "$file" || fail "appstreamcli validate $(basename "$file")"
done

# Removal and purge below a root of our own (DPKG_ROOT, as dpkg gives it): a
# user who enabled the unit, with other units enabled beside it, and one who
# never did. No link of ours may be left; the others stay.
dpkg-deb -e "$deb" "$work/control"
fake=$work/fake-root
for home in /home/radar /home/other; do
  mkdir -p "$fake$home/.config/systemd/user/default.target.wants" "$fake/etc/systemd/user/default.target.wants"
done
printf 'radar:x:1500:1500::/home/radar:/bin/sh\nother:x:1501:1501::/home/other:/bin/sh\nnohome:x:1502:1502::/nonexistent:/bin/sh\n' >"$fake/etc/passwd"
wants=$fake/home/radar/.config/systemd/user/default.target.wants
ln -s /usr/lib/systemd/user/stormtap-fetch.service "$wants/stormtap-fetch.service"
ln -s /usr/lib/systemd/user/gpg-agent.service "$wants/gpg-agent.service"
ln -s /usr/lib/systemd/user/stormtap-fetch.service "$fake/etc/systemd/user/default.target.wants/stormtap-fetch.service"
# dpkg runs these when it purges an installed package.
DPKG_ROOT=$fake "$work/control/prerm" remove || fail "prerm remove"
DPKG_ROOT=$fake "$work/control/postrm" remove || fail "postrm remove"
DPKG_ROOT=$fake "$work/control/postrm" purge || fail "postrm purge"
left=$(find "$fake" -name stormtap-fetch.service)
[ -z "$left" ] || fail "removal left the unit enabled: $left"
[ -L "$wants/gpg-agent.service" ] || fail "removal took another unit's link"
[ -d "$fake/home/other/.config/systemd/user/default.target.wants" ] || fail "removal took a user's folder"

# The same layout from the install from source, below a prefix that needs quoting.
prefix="$work/with blank \"q\" \$HOME"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
(cd "$work/root/usr" && find . | sort) >"$work/package-files"
(cd "$prefix" && find . | sort) >"$work/install-files"
diff -u "$work/package-files" "$work/install-files" || fail "cmake --install lays out other files than the package"
[ "$(readlink "$prefix/bin/stormtap")" = ../lib/stormtap/stormtap ] || fail "bin/stormtap is not the link"

# A launcher reads the Exec line as a desktop does: a stand-in program at the
# installed command's place tells through a pipe that it was started.
entry=$prefix/share/applications/stormtap.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate on the install from source"
mkfifo "$work/started"
rm "$prefix/bin/stormtap"
printf '#!/bin/sh\necho started >'"'"'%s'"'"'\n' "$work/started" >"$prefix/bin/stormtap"
chmod +x "$prefix/bin/stormtap"
gio launch "$entry" >/dev/null 2>&1 &
[ "$(timeout 20 cat "$work/started")" = started ] || fail "the desktop entry did not start $prefix/bin/stormtap"
echo "The package $(basename "$deb") and the install from source are sound"
