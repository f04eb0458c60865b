/*
 * Low-level POSIX file work behind picture storage: writing a buffer in full, stamping a
 * modification time, comparing a file on disk with bytes, and making a locked temporary file.
 * writeTemporaryPicture chains the first two on a descriptor from createTemporaryImageFile and, if
 * either fails, unlinks the file through TemporaryPicture::release.
 */
#include "PictureBytes.h"

#include "TemporaryImageFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

bool writePictureBytes(int fd, const QByteArray &bytes, bool sync)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so this loops on the remainder. A signal interruption
    // (EINTR) retries, and empty bytes go straight to the optional fsync.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return !sync || ::fsync(fd) == 0;
}

bool setModificationTime(int fd, const QDateTime &modified)
{
    if (!modified.isValid())
        return true;
    // UTIME_OMIT leaves the access time alone. The modification time is whole seconds with zero
    // nanoseconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified.toSecsSinceEpoch()), 0}};
    return ::futimens(fd, times) == 0;
}

bool holdsPictureBytes(const QString &path, const QByteArray &bytes)
{
    // O_NOFOLLOW makes opening a link fail, and O_NONBLOCK keeps opening a FIFO from blocking.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // Sizes are compared first, so a file of another length is never read.
    bool same = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == bytes.size();
    QByteArray content(same ? bytes.size() : 0, Qt::Uninitialized);
    qsizetype done = 0;
    while (same && done < content.size()) {
        const ssize_t got = ::read(fd, content.data() + done, size_t(content.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 before the expected size is reached means the file shrank meanwhile, so it
        // no longer matches.
        if (got <= 0)
            same = false;
        else
            done += got;
    }
    ::close(fd);
    return same && content == bytes;
}

void TemporaryPicture::release(bool remove)
{
    if (remove && !path.isEmpty())
        ::unlink(path.constData());
    if (lock >= 0)
        ::close(lock);
    lock = -1;
}

TemporaryPicture writeTemporaryPicture(const QString &directory, const QByteArray &bytes, const QDateTime &modified,
                                       bool sync)
{
    TemporaryPicture picture;
    const int fd = createTemporaryImageFile(directory, &picture.path);
    if (fd < 0) {
        picture.error = errno;
        picture.path.clear();
        return picture;
    }
    // A second descriptor keeps the file locked once the one written through is closed.
    picture.lock = ::dup(fd);
    const bool written = writePictureBytes(fd, bytes, sync) && setModificationTime(fd, modified);
    // errno is kept before close, because close could overwrite the reason the write failed.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        picture.error = written ? errno : writeError;
        picture.release(true);
    }
    return picture;
}

} // namespace stormtap
