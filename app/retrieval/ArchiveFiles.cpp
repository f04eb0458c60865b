#include "ArchiveFiles.h"

#include "ImageFiles.h"
#include "PictureNames.h"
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

bool writeEverything(int fd, const QByteArray &bytes)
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
    return ::fsync(fd) == 0;
}

// Whether what stands at `path` (not followed if a link) is a regular file
// with exactly these bytes. Reads at most the picture's size.
bool holdsSameBytes(const QByteArray &path, const QByteArray &bytes)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != bytes.size())
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray held(bytes.size(), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < held.size()) {
        const ssize_t n = ::read(fd, held.data() + got, size_t(held.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return got == bytes.size() && held == bytes;
}

// Gives the temporary file the name `target` unless something is there: 0, or
// EEXIST when taken, or another errno.
int renameWithoutReplacing(const QByteArray &temporary, const QByteArray &target)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without that rename: a hard link never replaces either.
    if (::link(temporary.constData(), target.constData()) != 0)
        return errno;
    ::unlink(temporary.constData());
    return 0;
}

} // namespace

QString archivedCopyOf(const QString &directory, const QString &name, const QByteArray &bytes)
{
    for (int number = 1; number <= MostArchiveNumbers; ++number) {
        const QString candidate = numberedArchiveName(name, number);
        const QByteArray path = nativePath(directory + candidate);
        if (holdsSameBytes(path, bytes))
            return candidate;
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0)
            break; // the numbered names are taken in order: none further on
    }
    return QString();
}

ArchiveStore storeArchivePicture(const QString &directory, const QString &name, const QByteArray &bytes,
                                 const QDateTime &modified)
{
    ArchiveStore result;
    const auto cannotWrite = [&](int systemError) {
        result.problem = QStringLiteral("cannot write %1: %2").arg(name, systemReason(systemError));
        return result;
    };
    QByteArray temporary;
    const int fd = createTemporaryImageFile(directory, &temporary);
    if (fd < 0)
        return cannotWrite(errno);
    // The second descriptor keeps the file locked until it has its name.
    const int lock = ::dup(fd);
    const auto letGo = [&](bool remove) {
        if (remove)
            ::unlink(temporary.constData());
        if (lock >= 0)
            ::close(lock);
    };
    const bool written = writeEverything(fd, bytes) && setModificationTime(fd, modified);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int reason = written ? errno : writeError;
        letGo(true);
        return cannotWrite(reason);
    }
    for (int number = 1; number <= MostArchiveNumbers; ++number) {
        const QString candidate = numberedArchiveName(name, number);
        const QByteArray target = nativePath(directory + candidate);
        if (holdsSameBytes(target, bytes)) {
            letGo(true);
            result.name = candidate;
            result.repeat = true;
            return result;
        }
        const int error = renameWithoutReplacing(temporary, target);
        if (error == EEXIST)
            continue;
        if (error != 0) {
            letGo(true);
            return cannotWrite(error);
        }
        letGo(false);
        syncDirectoryOf(directory + candidate); // the name survives a power cut; the picture is stored either way
        result.name = candidate;
        return result;
    }
    letGo(true);
    result.problem =
        QStringLiteral("cannot store %1: %2 other pictures have its date and time").arg(name).arg(MostArchiveNumbers);
    return result;
}

} // namespace stormtap
