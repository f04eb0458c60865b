#include "FetchRun.h"

#include "FetchLog.h"
#include "IdleMemory.h"
#include "config/ConfigReader.h"
#include "config/ImageDirectory.h"
#include "config/ServerAddress.h"

#include <QDir>
#include <QTimer>

namespace stormtap {

FetchRun::FetchRun(Clock &clock, FetchLog &log, const QString &configPath)
    : m_log(log), m_configPath(configPath), m_display(m_state, clock, log), m_cycle(m_state, clock, m_display, {}),
      m_resume(log)
{
    m_cycle.onFetchEnded = [this](qint16, const FetchOutcome &outcome) { fetchEnded(outcome); };
    m_cycle.onRoundEnded = [this] { roundEnded(); };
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
    QString problem;
    const QString serverProblem = parseServerField(config.settings.Server).problem;
    if (config.settings.Server.trimmed().isEmpty())
        problem = QStringLiteral("it names no web server");
    else if (!serverProblem.isEmpty())
        problem = serverProblem;
    else if (config.settings.Port < 1)
        problem = QStringLiteral("its port is not a number from 1 to 65535");
    else if (config.settings.ImageDirectory.isEmpty())
        problem = QStringLiteral("it names no image directory");
    else if (config.entries.empty())
        problem = QStringLiteral("its fetch list is empty");
    if (!problem.isEmpty())
        return QStringLiteral("Cannot use %1: %2.").arg(shown, problem);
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
    m_resume.resume(m_state, m_configPath, imageDirectory);

    if (m_stoppedBy.isEmpty())
        m_cycle.run();
    while (goesOn()) {
        // Unattended, endless means endless: the next round starts when it
        // would have, with the entries' Last-Modified values kept.
        m_cycle.waiter().waitUntil(m_state.NextCheckTime, [this] { return !m_stoppedBy.isEmpty(); });
        if (!m_stoppedBy.isEmpty())
            break;
        m_log.info(QStringLiteral("Round %1 was a run's last; the rounds go on from 1").arg(m_state.RoundNumber));
        m_cycle.run();
    }

    m_resume.save(m_state);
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

bool FetchRun::goesOn() const
{
    if (!m_stoppedBy.isEmpty() || m_exitStatus != FetchDone)
        return false;
    return m_untilStopped || (m_state.settings.LoopCount == m_endlessRounds && m_state.RoundNumber == m_endlessRounds);
}

void FetchRun::stop(const QString &why)
{
    if (!m_stoppedBy.isEmpty())
        return;
    m_stoppedBy = why;
    m_cycle.stop();
}

void FetchRun::fetchEnded(const FetchOutcome &outcome)
{
    m_round.count(outcome);
    if (outcome.kind == FetchOutcome::Stored)
        m_resume.pictureStored(m_state);
    if (m_display.accessWasDenied() && m_exitStatus == FetchDone) {
        // Every later round would be refused as well: a person must fix them.
        m_exitStatus = FetchAccessDenied;
        m_log.failure(QStringLiteral("Username / Password Invalid: the server rejected them. Correct them in "
                                     "Stormtap's Setup page and start stormtap-fetch again."));
        m_cycle.stop();
    }
}

void FetchRun::roundEnded()
{
    // The fetcher waits minutes between rounds: a moment after a round, once
    // its replies are gone, it holds only what waiting needs.
    QTimer::singleShot(1000, [] { releaseIdleMemory(); });
    m_resume.save(m_state);
    m_log.info(m_round.text(m_state.RoundNumber));
    m_lastRoundFailed = m_round.failed > 0;
    m_round = RoundSummary();
}

} // namespace stormtap
