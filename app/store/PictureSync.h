#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <vector>

namespace stormtap {

// The folders that got pictures since the last flush, waiting to be made
// durable together: syncing each picture as it is stored would hold up the
// round on a real disk. flush() syncs the file system of each folder
// (syncfs), so the pictures' bytes and names reach the disk in one go, written
// out by the system's own flusher. No Qt object is involved: flush() may run on
// any thread while the event loop goes on adding.
class PictureSync {
public:
    // A picture was just given its name in `directory` (native, with its separator).
    void add(const QByteArray &directory);
    bool empty() const;

    // Syncs what was added before the call. Why it could not (the folder and
    // the system's reason), or empty.
    QString flush();

private:
    mutable std::mutex m_lock;
    std::vector<QByteArray> m_directories;
};

} // namespace stormtap
