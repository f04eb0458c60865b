#pragma once

#include "ResumeRecord.h"

#include <QString>

#include <functional>
#include <optional>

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
    // The run saves it once the pictures it counts are durable: about a second
    // after a stored picture, at the end of a round and of the run, on the
    // thread that made them durable. `saving` takes the record as `state` has
    // it now and returns the save, which may run on any thread, or nothing when
    // the record is the one last saved; `saved` is told (on the run's thread)
    // what the save returned.
    std::function<QString()> saving(const State &state);
    void saved(const QString &problem);

private:
    FetchLog &m_log;
    QString m_path;
    QString m_configPath;
    QString m_imageDirectory;
    bool m_saveFailed = false; // told once, until a save succeeds again
    std::optional<ResumeRecord> m_beingSaved;
    std::optional<ResumeRecord> m_lastSaved; // durable on disk, saved by this run
};

} // namespace stormtap
