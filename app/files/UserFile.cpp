/*
 * Reads a file that could be anything. It checks the type with stat before opening, opens
 * non-blocking, checks again with fstat, then reads at most one byte past the limit through
 * readUpTo. Each refusal sets a UserFileRefusal and a problem text without the path. bytes is
 * cleared on any failure that follows reading. specialFileProblem reuses the same type wording for
 * paths the program would replace.
 */
#include "UserFile.h"

#include "SystemReason.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stormtap {

namespace {

QString sizeText(qint64 bytes)
{
    // Whole mebibytes read as such: 16777216 gives "16 MiB", while 1000 gives "1000 bytes".
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

QString typeProblem(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a directory");
    return QStringLiteral("it is not a regular file (a pipe, a device or a socket)");
}

} // namespace

QByteArray readUpTo(QFile &file, qint64 knownSize, qint64 limit)
{
    // Example: with knownSize 100 and limit 16 MiB + 1, the first read asks for 101 bytes. Only
    // when all 101 arrive has the file grown, and then the rest up to the limit is read. A
    // knownSize at or above the limit reads the limit at once and stops.
    QByteArray bytes = file.read(qMin(knownSize + 1, limit));
    if (bytes.size() > knownSize && bytes.size() < limit)
        bytes += file.read(limit - bytes.size());
    return bytes;
}

QString specialFileProblem(const QString &path)
{
    struct stat info {};
    // A failed stat counts as no file here, so only a non-regular thing that is present yields a
    // problem.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    return typeProblem(info.st_mode);
}

UserFile readUserFile(const QString &path, qint64 maxBytes)
{
    UserFile result;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        struct stat link {};
        // A file where a folder of the path should be means the file is not there either.
        const bool absent = error == ENOENT || error == ENOTDIR;
        // missing is set only when lstat fails too. A dangling link exists for lstat, so it is
        // reported Absent with the system's reason rather than missing.
        result.missing = absent && ::lstat(name.constData(), &link) != 0;
        result.refusal = absent ? UserFileRefusal::Absent : UserFileRefusal::Failed;
        if (!result.missing)
            result.problem = systemReason(error);
        return result;
    }
    // Checked before opening: opening a FIFO would wait for a writer.
    if (!S_ISREG(info.st_mode)) {
        result.refusal = UserFileRefusal::NotRegular;
        result.problem = typeProblem(info.st_mode);
        return result;
    }
    // Non-blocking and checked again, in case the file was swapped meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.refusal = UserFileRefusal::Failed;
        result.problem = systemReason(errno);
        return result;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The earlier stat saw a regular file, so a regular mode here means fstat itself failed. A
        // changed type is reported as NotRegular.
        result.refusal = S_ISREG(info.st_mode) ? UserFileRefusal::Failed : UserFileRefusal::NotRegular;
        result.problem = S_ISREG(info.st_mode) ? systemReason(errno) : typeProblem(info.st_mode);
        ::close(fd);
        return result;
    }
    result.size = qint64(info.st_size);
    const QString tooLarge = QStringLiteral("it is larger than %1").arg(sizeText(maxBytes));
    // The reported size is checked before any read, so a huge file is refused without reading it.
    if (info.st_size > maxBytes) {
        result.refusal = UserFileRefusal::TooLarge;
        result.problem = tooLarge;
        ::close(fd);
        return result;
    }
    QFile file;
    // AutoCloseHandle gives the descriptor to QFile only once open succeeds; on failure it is
    // closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result.refusal = UserFileRefusal::Failed;
        result.problem = file.errorString();
        ::close(fd);
        return result;
    }
    // One byte past the most allowed tells a file too large.
    result.bytes = readUpTo(file, info.st_size, maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.refusal = UserFileRefusal::Failed;
        result.problem = file.errorString();
        result.bytes.clear();
    } else if (result.bytes.size() > maxBytes) {
        result.refusal = UserFileRefusal::TooLarge;
        result.size = result.bytes.size();
        result.problem = tooLarge;
        result.bytes.clear();
    }
    return result;
}

} // namespace stormtap
