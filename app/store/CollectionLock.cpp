/*
 * Takes an exclusive, non-blocking flock on an image folder's directory descriptor and, when
 * another process holds it, names that process from /proc/locks and /proc/<pid>/comm. take()
 * answers Held at once when the lock it already holds is on the same device and inode; otherwise
 * it releases that lock before locking the new folder. The descriptor stays open in m_fd for as
 * long as the lock lasts, and release() closes it.
 */
#include "CollectionLock.h"

#include "files/SystemReason.h"
#include "files/UserFile.h"

#include <QFile>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace stormtap {

namespace {

// The process's own name as the system keeps it, letters and digits and a few
// marks only: any process may name itself anything.
QString processName(const QByteArray &pid)
{
    // Characters other than letters, digits and -_.+ are dropped, so "a b/c" becomes "abc".
    const QByteArray comm = readUserFile(QStringLiteral("/proc/%1/comm").arg(QLatin1String(pid))).bytes.trimmed();
    QString name;
    for (const char c : comm) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_.+", c))
            name += QLatin1Char(c);
    }
    return name;
}

} // namespace

QString flockHolder(unsigned long long device, unsigned long long inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the number.
    const QByteArray where = QByteArray::number(major(device), 16).rightJustified(2, '0') + ':' +
                             QByteArray::number(minor(device), 16).rightJustified(2, '0') + ':' +
                             QByteArray::number(inode);
    for (const QByteArray &line : readUserFile(QStringLiteral("/proc/locks")).bytes.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // On a waiter's line "->" shifts the fields, so it fails the FLOCK test; a pid that is
        // zero or unreadable is skipped, and the first matching line wins.
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[4].toLongLong() <= 0 || fields[5] != where)
            continue;
        const QString name = processName(fields[4]);
        return QStringLiteral("%1 (process %2)")
            .arg(name.isEmpty() ? QStringLiteral("a program") : name, QString::fromLatin1(fields[4]));
    }
    return QString();
}

CollectionLock::State CollectionLock::take(const QString &directory)
{
    m_holder.clear();
    m_problem.clear();
    const QByteArray path = QFile::encodeName(directory);
    // Through links, as the pictures are written: the folder is what counts.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_problem = systemReason(errno);
        return Unavailable;
    }
    struct stat wanted {
    }, held{};
    // Device and inode recognise the same folder under any spelling; the new descriptor is closed
    // and the one already held keeps the lock.
    if (isHeld() && ::fstat(fd, &wanted) == 0 && ::fstat(m_fd, &held) == 0 && wanted.st_dev == held.st_dev &&
        wanted.st_ino == held.st_ino) {
        ::close(fd);
        return Held;
    }
    // The old lock goes first, so a failure below leaves nothing held.
    release();
    int result;
    // Only EINTR is retried; LOCK_NB makes a held lock fail at once with EWOULDBLOCK.
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        m_fd = fd;
        return Held;
    }
    const int error = errno;
    // The device and inode are read before the close so that /proc/locks can be searched for them.
    if (error == EWOULDBLOCK && ::fstat(fd, &wanted) == 0)
        m_holder = flockHolder(wanted.st_dev, wanted.st_ino);
    ::close(fd);
    if (error == EWOULDBLOCK) {
        if (m_holder.isEmpty())
            m_holder = QStringLiteral("another program");
        return HeldByAnother;
    }
    // Any other error makes the state Unavailable, with the system's reason.
    m_problem = systemReason(error);
    return Unavailable;
}

void CollectionLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Reset to -1 so isHeld() is false and a second release closes nothing.
    m_fd = -1;
}

} // namespace stormtap
