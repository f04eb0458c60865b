/*
 * All three writeFileSafely overloads go through replace. It opens QSaveFile unbuffered, sets any
 * requested permissions, runs the caller's writer, then flushes and fsyncs. Next, commit moves the
 * temporary file over the target, and finally the holding directory is synced. Any failure before
 * commit cancels the temporary file and returns the device's or the system's reason.
 */
#include "SafeWrite.h"

#include "SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace stormtap {

namespace {

QString replace(const QString &path, const std::function<bool(QIODevice &)> &write,
                std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (permissions && !file.setPermissions(*permissions))
        return file.errorString();
    // The reason is taken before cancelWriting drops the temporary file.
    if (!write(file) || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // Some file systems report a full disk only here.
    if (::fsync(file.handle()) != 0) {
        const QString reason = systemReason(errno);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    // After commit the new content already holds the name. A failed directory sync is still
    // reported, even though the file was replaced.
    return syncDirectoryOf(path);
}

} // namespace

QString writeFileSafely(const QString &path, const QByteArray &bytes)
{
    return replace(path, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); }, std::nullopt);
}

QString writeFileSafely(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    return replace(path, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); }, permissions);
}

QString writeFileSafely(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    return replace(path, write, std::nullopt);
}

QString syncDirectoryOf(const QString &path)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    // errno is kept before close, which could overwrite it.
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced ? QString() : systemReason(error);
}

} // namespace stormtap
