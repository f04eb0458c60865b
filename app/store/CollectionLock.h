#pragma once

#include <QString>

namespace stormtap {

// One retrieval at a time writes an image folder: the window's Retrieve and
// stormtap-fetch both hold this lock while they may store there. It is an
// flock on the folder itself, so every spelling of its path (a symbolic link,
// a relative path, another GLAVEN.CFG or state folder naming it) meets the
// same lock, nothing is written into the folder for it, and the system lets
// go of it when the holder ends, however it ends.
class CollectionLock {
public:
    enum State { Free, Held, HeldByAnother, Unavailable };

    CollectionLock() = default;
    ~CollectionLock() { release(); }
    CollectionLock(const CollectionLock &) = delete;
    CollectionLock &operator=(const CollectionLock &) = delete;

    // Takes the lock on `directory`; while it is held on that same folder,
    // taking it again only says Held. Taking another folder's lets go of this one.
    State take(const QString &directory);
    void release();

    bool isHeld() const { return m_fd >= 0; }
    // Who holds the lock when take() said HeldByAnother: "stormtap-fetch
    // (process 1234)", or "another program" when the system does not say.
    QString holder() const { return m_holder; }
    // Why the lock could not be taken (Unavailable), with the system's reason.
    QString problem() const { return m_problem; }

private:
    int m_fd = -1;
    QString m_holder;
    QString m_problem;
};

// The program and process that hold an flock on the file with this device and
// inode, as the system lists its locks; empty when it names none.
QString flockHolder(unsigned long long device, unsigned long long inode);

} // namespace stormtap
