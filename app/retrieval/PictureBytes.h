#pragma once

#include <QByteArray>
#include <QString>

namespace stormtap {

// The bytes of a picture file, as both stores (the designed names and the
// archive) write and compare them. No Qt object is involved: any thread may
// call them.

// Writes every byte to `fd` and, when `sync`, puts them on the disk; false with
// errno set when it could not (some file systems report a full disk only at
// the sync).
bool writePictureBytes(int fd, const QByteArray &bytes, bool sync);

// True when what stands at `path` is a regular file (a link is not followed)
// whose content is exactly `bytes`; a FIFO or anything unreadable is not.
bool holdsPictureBytes(const QString &path, const QByteArray &bytes);

} // namespace stormtap
