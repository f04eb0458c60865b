#!/bin/sh
# The viewer's desktop entry as a desktop reads it: valid, and "Open with" on a
# picture starts the viewer with that picture's path (%f), blanks and all.
set -eu
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-desktop-entry: $*" >&2; exit 1; }

# A stand-in for the viewer tells through a pipe which path it was given.
mkfifo "$work/given"
printf '#!/bin/sh\nprintf "%%s" "$1" >'"'"'%s'"'"'\n' "$work/given" >"$work/viewer"
chmod +x "$work/viewer"
sed "s|@EXEC@|\"$work/viewer\"|" "$template" >"$work/stormtap-viewer.desktop"
desktop-file-validate "$work/stormtap-viewer.desktop" || fail "desktop-file-validate"
grep -q '^Exec=.* %f$' "$work/stormtap-viewer.desktop" || fail "the Exec line takes no %f"
grep -q '^MimeType=.*inode/directory;' "$work/stormtap-viewer.desktop" || fail "folders are not offered to it"

mkdir "$work/radar pictures"
picture="$work/radar pictures/KENX1.gif"
: >"$picture"
gio launch "$work/stormtap-viewer.desktop" "$picture" >/dev/null 2>&1 &
[ "$(timeout 20 cat "$work/given")" = "$picture" ] || fail "the entry did not pass the picture's path"
echo "The viewer's desktop entry is sound"
