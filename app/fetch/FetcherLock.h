#pragma once

#include <QString>

namespace stormtap {

// One stormtap-fetch at a time per GLAVEN.CFG: two would fetch every picture
// twice and write the same files and resume record. The lock is an flock on a
// file beside the resume record, named like it with ".lock" (resumeRecordPath);
// the system lets go of it when the process ends, however it ends.
class FetcherLock {
public:
    enum State { Held, HeldByAnother, Unavailable };

    explicit FetcherLock(const QString &configPath);
    ~FetcherLock();
    FetcherLock(const FetcherLock &) = delete;
    FetcherLock &operator=(const FetcherLock &) = delete;

    State state() const { return m_state; }
    // The lock file, as messages name it.
    QString path() const { return m_path; }
    // Why the lock could not be taken (Unavailable), with the system's reason.
    QString problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
    State m_state = Unavailable;
    int m_fd = -1;
};

} // namespace stormtap
