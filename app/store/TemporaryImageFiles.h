#pragma once

#include <QByteArray>
#include <QString>

namespace stormtap {

// The temporary files a picture is written to before it is moved into place:
// ".stormtap-" + 16 hexadecimal digits + ".tmp" in the image directory. A writer
// holds an exclusive flock on its file until the file has been renamed or
// removed, so another process (the window, the fetcher, a parallel fetch) can
// tell a live writer's file from one left by a process that died mid-write.

// True for a name of that pattern, and only for it.
bool isTemporaryImageFileName(const QString &name);

// Creates a new temporary file in `directory` (which ends with the separator)
// and locks it. Returns its descriptor, which holds the lock until closed, and
// its path; or -1 with errno set.
int createTemporaryImageFile(const QString &directory, QByteArray *path);

// Removes the temporary files in `directory` that no live writer holds: those
// that can be locked. An empty one is left for a minute first, since its writer
// may not have locked it yet. Anything else in the directory, and whatever
// cannot be removed, is left alone, without a word: this is tidying only. A
// rotation a kill cut short is finished as well (finishInterruptedRotation), so
// that the files are whole again before the round, even for an entry that has
// no new picture in it.
void removeLeftoverTemporaryFiles(const QString &directory);

} // namespace stormtap
