/*
 * Collects the directories that received pictures and syncs their file systems in one pass. add
 * and flush touch the list only under m_lock.
 */
#include "PictureSync.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace stormtap {

void PictureSync::add(const QByteArray &directory)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // Duplicates are dropped, so a folder that got many pictures is synced once.
    if (std::find(m_directories.begin(), m_directories.end(), directory) == m_directories.end())
        m_directories.push_back(directory);
}

bool PictureSync::empty() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_directories.empty();
}

QString PictureSync::flush()
{
    std::vector<QByteArray> directories;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // The list is taken out under the lock, so adds made during the slow sync go into the next
        // flush.
        std::swap(directories, m_directories);
    }
    QString problem;
    for (const QByteArray &directory : directories) {
        const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::syncfs(fd) == 0;
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        // Only the first failure is reported, but every directory is still tried.
        if (!synced && problem.isEmpty())
            problem = QStringLiteral("cannot sync the pictures stored in %1: %2")
                          .arg(QString::fromLocal8Bit(directory), QString::fromLocal8Bit(std::strerror(reason)));
    }
    return problem;
}

} // namespace stormtap
