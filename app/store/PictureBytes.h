#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace stormtap {

// The bytes of a picture file, as both stores (the designed names and the
// archive) write and compare them. No Qt object is involved: any thread may
// call them.

// Writes every byte to `fd` and, when `sync`, puts them on the disk; false with
// errno set when it could not (some file systems report a full disk only at
// the sync).
bool writePictureBytes(int fd, const QByteArray &bytes, bool sync);

// Gives the open file `fd` the modification time `modified` (nothing for an
// invalid one); false with errno set when it could not.
bool setModificationTime(int fd, const QDateTime &modified);

// True when what stands at `path` is a regular file (a link is not followed)
// whose content is exactly `bytes`; a FIFO or anything unreadable is not.
bool holdsPictureBytes(const QString &path, const QByteArray &bytes);

// A picture's bytes in a new temporary file of a directory (its name ending
// in the separator), held locked, so that nobody takes it for a leftover, until
// it has its name or is gone: release() says which.
struct TemporaryPicture {
    QByteArray path;
    int lock = -1; // the descriptor that holds the lock
    int error = 0; // errno of what failed; 0 when written
    bool ok() const { return error == 0; }
    void release(bool remove);
};

// Writes `bytes` (synced when `sync`), with `modified` as the file's time when
// it is valid. On failure nothing of it is left.
TemporaryPicture writeTemporaryPicture(const QString &directory, const QByteArray &bytes, const QDateTime &modified,
                                       bool sync);

} // namespace stormtap
