#include "ImageFiles.h"

#include "ImagePathSafety.h"
#include "SequentialRotation.h"
#include "TemporaryImageFiles.h"

#include "files/SafeWrite.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// Every byte written (and on the disk when `sync`), or errno set.
bool writeAll(int fd, const QByteArray &bytes, bool sync)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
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
    // Some file systems report a full disk only here (or at close).
    return !sync || ::fsync(fd) == 0;
}

// True when `path` is a regular file whose content is `bytes`; a link, a FIFO or
// anything unreadable is not.
bool holdsExactly(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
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

} // namespace

QString unsafePathReason(const QString &imagePath)
{
    if (!isSafeImagePath(imagePath))
        return QStringLiteral("unsafe image path");
    if (!isSafeFileName(filePrefix(imagePath)))
        return QStringLiteral("unsafe file name");
    return QString();
}

QString buildImageFileName(quint8 namingMode, const QString &prefix, qint16 sequenceNumber,
                           const QString &lastModified)
{
    return namingMode != 0 ? sequentialName(prefix, sequenceNumber) : timeStampName(prefix, lastModified);
}

QString storeImageFile(const QString &directory, const QString &name, const QString &prefix, bool rotate,
                       const QByteArray &bytes, PictureSync *later)
{
    const auto cannotWrite = [&](int systemError) {
        return QStringLiteral("cannot write %1: %2").arg(name, systemReason(systemError));
    };
    // A store of this prefix that a kill interrupted is finished first, so that
    // this one finds the files as a whole store left them.
    const QString unfinished = finishInterruptedRotation(directory, prefix);
    if (!unfinished.isEmpty())
        return unfinished;
    // The picture a store that was cut short after its rename (before the run
    // could note it) already made the newest: it does not take a second slot.
    if (rotate && holdsExactly(directory + name, bytes))
        return QString();

    QByteArray temporary;
    const int fd = createTemporaryImageFile(directory, &temporary);
    if (fd < 0)
        return cannotWrite(errno);
    // A second descriptor keeps the file locked, so that nobody takes it for a
    // leftover (or a pending picture to finish), until it has its name or is gone.
    const int lock = ::dup(fd);
    QByteArray current = temporary;
    const auto removeTemporary = [&] {
        ::unlink(current.constData());
        if (lock >= 0)
            ::close(lock);
    };
    const bool written = writeAll(fd, bytes, later == nullptr);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int reason = written ? errno : writeError;
        removeTemporary();
        return cannotWrite(reason);
    }
    if (rotate) {
        // From here on a kill leaves the picture pending: the next store of the
        // prefix ends the rotation from where it stopped (SequentialRotation.h).
        const QByteArray pending = nativePath(directory + pendingPictureName(prefix));
        if (std::rename(temporary.constData(), pending.constData()) != 0) {
            const int reason = errno;
            removeTemporary();
            return cannotWrite(reason);
        }
        current = pending;
        const QString problem = rotateSequentialFiles(directory, prefix);
        if (!problem.isEmpty()) {
            removeTemporary();
            return problem;
        }
    }
    // A rename replaces the name itself: a link there is replaced, not followed.
    if (std::rename(current.constData(), nativePath(directory + name).constData()) != 0) {
        const int reason = errno;
        removeTemporary();
        return cannotWrite(reason);
    }
    if (lock >= 0)
        ::close(lock);
    if (later) {
        later->add(nativePath(directory));
        return QString();
    }
    // The new name survives a power cut only once its directory is on the disk.
    const QString reason = syncDirectoryOf(directory + name);
    return reason.isEmpty() ? QString() : QStringLiteral("cannot write %1: %2").arg(name, reason);
}

} // namespace stormtap
