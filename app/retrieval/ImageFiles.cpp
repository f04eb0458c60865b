#include "ImageFiles.h"

#include "ImagePathSafety.h"
#include "TemporaryImageFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// Every byte written and on the disk, or errno set.
bool writeAll(int fd, const QByteArray &bytes)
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
    // Some file systems report a full disk only here.
    return ::fsync(fd) == 0;
}

} // namespace

bool setModificationTime(int fd, const QDateTime &modified)
{
    if (!modified.isValid())
        return true;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified.toSecsSinceEpoch()), 0}};
    return ::futimens(fd, times) == 0;
}

QString unsafePathReason(const QString &imagePath)
{
    if (!isSafeImagePath(imagePath))
        return QStringLiteral("unsafe image path");
    if (!isSafeFileName(filePrefix(imagePath)))
        return QStringLiteral("unsafe file name");
    return QString();
}

QString rotateSequentialFiles(const QString &directory, const QString &prefix)
{
    for (const QString &extension : {PictureSuffix, PngSuffix}) {
        const QString first = sequentialName(prefix, 1, extension);
        if (::unlink(nativePath(directory + first).constData()) != 0 && errno != ENOENT)
            return QStringLiteral("cannot delete %1: %2").arg(first, systemReason(errno));
    }
    for (qint16 i = 2; i <= LastSequentialNumber; ++i) {
        for (const QString &extension : {PictureSuffix, PngSuffix}) {
            const QString from = sequentialName(prefix, i, extension);
            // Every target has been emptied by the step before; a missing file is skipped.
            if (std::rename(nativePath(directory + from).constData(),
                            nativePath(directory + sequentialName(prefix, qint16(i - 1), extension)).constData()) !=
                    0 &&
                errno != ENOENT)
                return QStringLiteral("cannot rename %1: %2").arg(from, systemReason(errno));
        }
    }
    return QString();
}

QString buildImageFileName(quint8 namingMode, const QString &prefix, qint16 sequenceNumber,
                           const QString &lastModified, const QString &extension)
{
    if (namingMode == 0)
        return timeStampName(prefix, lastModified, extension);
    if (namingMode == ArchiveNaming)
        return archiveName(prefix, lastModified, extension);
    return sequentialName(prefix, sequenceNumber, extension);
}

QString removeOtherFormatTwin(const QString &directory, const QString &name)
{
    const QString twin = otherExtensionName(name);
    if (twin.isEmpty() || ::unlink(nativePath(directory + twin).constData()) == 0 || errno == ENOENT)
        return QString();
    return QStringLiteral("cannot delete %1: %2").arg(twin, systemReason(errno));
}

QString storeImageFile(const QString &directory, const QString &name, const QString &prefix, bool rotate,
                       const QByteArray &bytes, const QDateTime &modified)
{
    const auto cannotWrite = [&](int systemError) {
        return QStringLiteral("cannot write %1: %2").arg(name, systemReason(systemError));
    };
    QByteArray temporary;
    const int fd = createTemporaryImageFile(directory, &temporary);
    if (fd < 0)
        return cannotWrite(errno);
    // A second descriptor keeps the file locked, so that nobody takes it for a
    // leftover, until it has its name or is gone.
    const int lock = ::dup(fd);
    const auto removeTemporary = [&] {
        ::unlink(temporary.constData());
        if (lock >= 0)
            ::close(lock);
    };
    const bool written = writeAll(fd, bytes) && setModificationTime(fd, modified);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int reason = written ? errno : writeError;
        removeTemporary();
        return cannotWrite(reason);
    }
    if (rotate) {
        const QString problem = rotateSequentialFiles(directory, prefix);
        if (!problem.isEmpty()) {
            removeTemporary();
            return problem;
        }
    }
    // A rename replaces the name itself: a link there is replaced, not followed.
    if (std::rename(temporary.constData(), nativePath(directory + name).constData()) != 0) {
        const int reason = errno;
        removeTemporary();
        return cannotWrite(reason);
    }
    if (lock >= 0)
        ::close(lock);
    return QString();
}

} // namespace stormtap
