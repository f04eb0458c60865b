/*
 * Takes an exclusive, non-blocking flock on a lock file derived from the resume record's path,
 * once, in the constructor, and reports the outcome through state() and problem(); the descriptor
 * stays open for the object's life, and closing it in the destructor gives the lock up.
 */
#include "FetcherLock.h"

#include "ResumeRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace stormtap {

FetcherLock::FetcherLock(const QString &configPath)
{
    QString record = resumeRecordPath(configPath);
    // resumeRecordPath ends in ".json", so swapping its last five characters puts
    // fetch-<hash>.lock beside fetch-<hash>.json.
    m_path = record.replace(record.size() - 5, 5, QStringLiteral(".lock"));
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        m_problem = QStringLiteral("cannot make %1").arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
        return;
    }
    // Not through a link, and without waiting on whatever may stand there.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    int result;
    // The call is repeated only when a signal interrupts it; with LOCK_NB a lock held elsewhere
    // fails at once with EWOULDBLOCK rather than waiting.
    while ((result = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0)
        m_state = Held;
    else if (errno == EWOULDBLOCK)
        m_state = HeldByAnother;
    else
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
}

FetcherLock::~FetcherLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace stormtap
