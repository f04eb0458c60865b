/*
 * Low-level POSIX writing and comparing of picture bytes. One function writes a buffer fully to an
 * open descriptor and can fsync it; the other opens a path and compares its content byte for byte.
 */
#include "PictureBytes.h"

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
    while (left > 0) {
        // write may take fewer bytes than asked; the loop advances by what it took and retries on
        // EINTR.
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

bool holdsPictureBytes(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // A size mismatch is decided before any read. O_NOFOLLOW makes the open fail on a link, and
    // O_NONBLOCK keeps a FIFO from blocking it.
    bool same = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == bytes.size();
    QByteArray content(same ? bytes.size() : 0, Qt::Uninitialized);
    qsizetype done = 0;
    while (same && done < content.size()) {
        const ssize_t got = ::read(fd, content.data() + done, size_t(content.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            same = false;
        else
            done += got;
    }
    ::close(fd);
    return same && content == bytes;
}

} // namespace stormtap
