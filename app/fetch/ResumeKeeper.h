#pragma once

#include "ResumeRecord.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

namespace stormtap {

class FetchLog;
struct State;

// Keeps a run's resume record: takes up the last run's at the start, saying in
// one line how the run begins, and saves the run's as it goes. A record that
// cannot be read or saved costs the next run its head start, never this run.
class ResumeKeeper {
public:
    explicit ResumeKeeper(FetchLog &log);

    // After GLAVEN.CFG has been loaded into `state`.
    void resume(State &state, const QString &configPath, const QString &imageDirectory);
    // After a stored picture: saved at once, or, when pictures come faster than
    // one a second (side by side), a second after the last save, so that a round
    // of a thousand pictures does not write the whole record a thousand times.
    // A kill then loses at most that second's record, never a picture.
    void pictureStored(const State &state);
    // At the end of a round and of the run: saved at once.
    void save(const State &state);

private:
    FetchLog &m_log;
    QString m_path;
    QString m_configPath;
    QString m_imageDirectory;
    bool m_saveFailed = false; // told once, until a save succeeds again
    QElapsedTimer m_sinceSave;
    QTimer m_pendingSave;
    const State *m_pendingState = nullptr;
};

} // namespace stormtap
