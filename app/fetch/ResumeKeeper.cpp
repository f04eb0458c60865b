/*
 * resume reads the record saved for this config path and, when it belongs to the same config,
 * copies its entries' progress into the state, logging one line for each way it can end. It also
 * keeps the path, config and image directory that later saves need. saving and saved work as a
 * pair: saving builds the current record and hands out a closure that writes it, and saved records
 * the outcome; m_beingSaved carries the record between the two, and m_lastSaved lets an unchanged
 * record be skipped.
 */
#include "ResumeKeeper.h"

#include "FetchLog.h"
#include "state/State.h"

#include <QDir>

namespace stormtap {

ResumeKeeper::ResumeKeeper(FetchLog &log) : m_log(log) {}

void ResumeKeeper::resume(State &state, const QString &configPath, const QString &imageDirectory)
{
    // These are set before any check, so saves go on even when the run starts afresh; until resume
    // is called, m_path is empty and saving returns nothing.
    m_path = resumeRecordPath(configPath);
    m_configPath = configPath;
    m_imageDirectory = imageDirectory;
    const QString shown = QDir::toNativeSeparators(m_path);
    const LoadedResumeRecord earlier = readResumeRecord(m_path);
    if (earlier.missing) {
        m_log.info(QStringLiteral("Starting afresh: no earlier run is recorded in %1").arg(shown));
        return;
    }
    if (!earlier.problem.isEmpty()) {
        m_log.warning(QStringLiteral("Starting afresh: cannot use %1: %2").arg(shown, earlier.problem));
        return;
    }
    if (earlier.record.configPath != configPath) {
        m_log.warning(QStringLiteral("Starting afresh: %1 is the record of %2")
                          .arg(shown, QDir::toNativeSeparators(earlier.record.configPath)));
        return;
    }
    const int resumed = resumeEntries(earlier.record, recordOf(state, configPath, imageDirectory), state);
    if (resumed == 0) {
        m_log.info(QStringLiteral("Starting afresh: the server, the image directory or the fetch list changed "
                                  "since the run recorded in %1")
                       .arg(shown));
        return;
    }
    m_log.info(QStringLiteral("Going on from the run recorded in %1 (%2 of %3 entries)")
                   .arg(shown)
                   .arg(resumed)
                   .arg(state.EntryCount));
}

std::function<QString()> ResumeKeeper::saving(const State &state)
{
    if (m_path.isEmpty())
        return {};
    ResumeRecord record = recordOf(state, m_configPath, m_imageDirectory);
    // Saved again unchanged, it would only cost the disk two syncs: a round's
    // end after its last picture's flush, a round of pictures all unchanged.
    if (m_lastSaved && *m_lastSaved == record)
        return {};
    m_beingSaved = record;
    // The closure captures its own copies of the path and record, so it does not read the state
    // while the state goes on changing.
    return [path = m_path, record = std::move(record)] { return writeResumeRecord(path, record); };
}

void ResumeKeeper::saved(const QString &problem)
{
    // A warning is written only at the first failure in a row; a success clears m_saveFailed, so
    // the next failure is told again.
    if (!problem.isEmpty() && !m_saveFailed)
        m_log.warning(QStringLiteral("Warning: %1 The next run starts afresh.").arg(problem));
    m_saveFailed = !problem.isEmpty();
    // A failed save may have left anything on the disk: the next is made in full.
    m_lastSaved = m_saveFailed ? std::nullopt : std::move(m_beingSaved);
    m_beingSaved.reset();
}

} // namespace stormtap
