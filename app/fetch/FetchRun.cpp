#include "FetchRun.h"

#include "FetchLog.h"
#include "IdleMemory.h"
#include "config/ConfigReader.h"
#include "config/ImageDirectory.h"
#include "config/SetupCheck.h"
#include "pictures/PictureNames.h"
#include "retrieval/RetrievalWords.h"
#include "store/SequentialPosition.h"

#include <QDir>

#include <cstdio>
#include <unistd.h>

namespace stormtap {

FetchRun::FetchRun(Clock &clock, FetchLog &log, const QString &configPath)
    : m_log(log), m_configPath(configPath), m_display(log), m_cycle(m_state, clock, {}), m_nextRun(clock), m_resume(log)
{
    // Nobody looks at the screen the window keeps for two seconds after the last round.
    m_cycle.setFinishWait(false);
    QObject::connect(&m_cycle, &RetrievalCycle::told, [this](const RetrievalEvent &event) { tell(event); });
    m_cycle.setPicturesFollowUp([this] { return recordFollowUp(); });
    QObject::connect(&m_nextRun, &Alarm::rang, [this] { nextRun(); });
}

// The console prints every event; the run acts on the few that decide how it
// goes on and how it ends.
void FetchRun::tell(const RetrievalEvent &event)
{
    m_display.tell(event);
    std::visit(Overloaded{
                   [this](const news::RoundStarted &round) { m_nextCheckMs = round.nextCheckMs; },
                   [this](const news::EntryEnded &ended) { fetchEnded(ended.outcome); },
                   [this](const news::RoundEnded &round) { roundEnded(round); },
                   [this](const news::PicturesFlushed &flushed) {
                       picturesDurable(FlushResult{flushed.durable, flushed.problem});
                   },
                   [this](const news::RunEnded &) { cycleFinished(); },
                   [](const auto &) {},
               },
               event);
}

QString FetchRun::loadConfigFile()
{
    const QString shown = QDir::toNativeSeparators(m_configPath);
    const LoadedConfig config = loadConfig(m_configPath, m_state, StartWith);
    if (!config.ok())
        return config.problem;
    // Stormtap starts afresh without the file; unattended, there is nothing to do.
    if (config.fileMissing) {
        return QStringLiteral("Cannot read %1: there is no such file. Save the settings in Stormtap first, or name "
                              "the file with --config.")
            .arg(shown);
    }
    const SetupVerdict setup =
        checkSetup(config.settings.Server, config.settings.Port, qsizetype(config.entries.size()));
    QStringList problems;
    if (!setup.usable())
        problems << setupVerdictText(setup);
    // Unattended, a run whose every picture fails is no use either.
    if (config.settings.ImageDirectory.isEmpty())
        problems << failureText(FetchOutcome{FetchOutcome::NoImageDirectory});
    if (!problems.isEmpty())
        return QStringLiteral("Cannot use %1: %2.").arg(shown, problems.join(QStringLiteral(" and ")));
    applyConfig(config, m_state);
    if (m_keepDays)
        m_state.more.KeepDays = *m_keepDays;
    return QString();
}

int FetchRun::exec()
{
    const QString problem = loadConfigFile();
    if (!problem.isEmpty()) {
        m_log.failure(problem);
        return FetchUnusableConfig;
    }
    // Run all the same: the directory may be made or mounted later; every
    // picture that cannot be stored is reported.
    const QString imageDirectory = imageDirectoryPath(m_state.settings.ImageDirectory, m_state.ProgramDirectory);
    const QString directoryProblem = imageDirectoryProblem(imageDirectory);
    if (!directoryProblem.isEmpty())
        m_log.failure(QStringLiteral("Warning: %1: new pictures cannot be stored.").arg(directoryProblem));
    // Held for the whole run, before anything of the folder is read: what the
    // record resumes is checked against the folder as no other writer leaves it.
    CollectionLock &lock = m_cycle.collectionLock();
    const CollectionLock::State locked = lock.take(imageDirectory);
    if (locked == CollectionLock::HeldByAnother) {
        m_log.failure(collectionBusyText(imageDirectory, lock.holder()));
        return FetchAnotherRunning;
    }
    if (locked == CollectionLock::Unavailable && directoryProblem.isEmpty())
        m_log.warning(QStringLiteral("Warning: cannot lock %1: %2; another retrieval storing pictures there at the "
                                     "same time would not be noticed.")
                          .arg(QDir::toNativeSeparators(imageDirectory), lock.problem()));
    m_resume.resume(m_state, m_configPath, imageDirectory);
    // The record may lag the folder (a kill came before it was saved): the
    // folder says where each sequence stands.
    for (const qint16 i : followSequencesInFolder(m_state, imageDirectory, StartWith)) {
        const SelectionEntry &entry = m_state.Selections[i];
        m_log.info(QStringLiteral("%1 goes on at #%2, after the pictures its folder holds")
                       .arg(filePrefix(entry.ImagePath))
                       .arg(entry.SequenceNumber));
    }

    if (m_stoppedBy.isEmpty()) {
        m_cycle.start();
        if (m_cycle.isRunning())
            m_loop.exec();
    }

    // Stopped or not, the record follows only what is durable.
    if (m_stoppedBy.isEmpty()) {
        picturesDurable(m_cycle.flushNow());
    } else if (const std::optional<FlushResult> result = m_cycle.flushWithin(StopFlushLimit)) {
        picturesDurable(*result);
    } else {
        // A disk that takes this long would outlast the stop's grace: the
        // record stays as the last sync left it, naming only what is durable.
        m_log.failure(QStringLiteral("Warning: stopped while the last pictures were still being synced; the record "
                                     "names only the pictures made durable before, and the next run fetches the "
                                     "others again."));
        m_log.info(QStringLiteral("Stopped by ") + m_stoppedBy);
        endWhileSyncing(m_exitStatus);
    }
    if (m_exitStatus != FetchDone)
        return m_exitStatus;
    if (!m_stoppedBy.isEmpty()) {
        m_log.info(QStringLiteral("Stopped by ") + m_stoppedBy);
        return FetchDone;
    }
    m_log.info(m_state.RoundNumber == 1 ? QStringLiteral("Finished after 1 round")
                                        : QStringLiteral("Finished after %1 rounds").arg(m_state.RoundNumber));
    return m_lastRoundFailed ? FetchLastRoundFailed : FetchDone;
}

// The sync under way cannot be cut short, and nothing may wait for it: the
// process ends here, its output written out, the folder's lock going with it.
void FetchRun::endWhileSyncing(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void FetchRun::cycleFinished()
{
    // The folder was not lockable as the run began, and another retrieval took it since.
    if (m_display.collectionWasBusy() && m_exitStatus == FetchDone)
        m_exitStatus = FetchAnotherRunning;
    if (!goesOn()) {
        m_loop.quit();
        return;
    }
    // Unattended, endless means endless: the next round starts when it would
    // have, with the entries' Last-Modified values kept.
    m_nextRun.setAt(m_nextCheckMs, WaitKind::Pause);
}

void FetchRun::nextRun()
{
    m_log.info(QStringLiteral("Round %1 was a run's last; the rounds go on from 1").arg(m_state.RoundNumber));
    m_cycle.start();
}

bool FetchRun::goesOn() const
{
    if (!m_stoppedBy.isEmpty() || m_exitStatus != FetchDone)
        return false;
    return m_untilStopped || (m_state.settings.LoopCount == m_endlessRounds && m_state.RoundNumber == m_endlessRounds);
}

bool FetchRun::isLastRound() const { return m_state.RoundNumber == m_state.settings.LoopCount && !goesOn(); }

void FetchRun::stop(const QString &why)
{
    if (!m_stoppedBy.isEmpty())
        return;
    m_stoppedBy = why;
    m_nextRun.cancel();
    if (m_cycle.isRunning())
        m_cycle.stop(); // tells cycleFinished()
    else
        m_loop.quit();
}

void FetchRun::fetchEnded(const FetchOutcome &outcome)
{
    if (outcome.accessDenied() && m_exitStatus == FetchDone) {
        // Every later round would be refused as well: a person must fix them.
        m_exitStatus = FetchAccessDenied;
        m_log.failure(QStringLiteral("Username / Password Invalid: the server rejected them. Correct them in "
                                     "Stormtap's Setup page and start stormtap-fetch again."));
        m_cycle.stop();
    }
}

void FetchRun::roundEnded(const news::RoundEnded &round)
{
    // The fetcher waits minutes between rounds, holding only what waiting
    // needs; after the last round, exit gives everything back anyway.
    if (!isLastRound())
        releaseIdleMemory();
    m_log.info(roundSummaryText(round));
    m_lastRoundFailed = round.failed > 0;
}

void FetchRun::picturesDurable(const FlushResult &result)
{
    if (!result.durable)
        m_log.failure(QStringLiteral("Warning: %1; a power cut may take them.").arg(result.problem));
}

// The record never names a picture a power cut could still take: it is taken
// as a flush starts, so it counts only pictures of that flush or earlier, and
// saved after them on the flushing thread, off the event loop.
FlushFollowUp FetchRun::recordFollowUp()
{
    std::function<QString()> save = m_resume.saving(m_state);
    if (!save)
        return {};
    return {std::move(save), [this](const QString &problem) { m_resume.saved(problem); }};
}

} // namespace stormtap
