#pragma once

#include "ConsoleDisplay.h"
#include "ResumeKeeper.h"
#include "RoundSummary.h"
#include "retrieval/Clock.h"
#include "retrieval/RetrievalCycle.h"
#include "state/State.h"

#include <QEventLoop>
#include <QString>

#include <chrono>

#include <optional>

namespace stormtap {

class Clock;
class FetchLog;

// How stormtap-fetch ends.
enum FetchExitStatus {
    FetchDone = 0,            // every round fetched, or stopped by SIGINT / SIGTERM
    FetchUnusableConfig = 2,  // GLAVEN.CFG is missing, broken or names nothing to fetch
    FetchAccessDenied = 3,    // the server rejected the user name and password
    FetchLastRoundFailed = 4, // every round fetched, but a fetch of the last one failed
    FetchAnotherRunning = 5,  // another retrieval is storing pictures in the same image folder
};

// One run of stormtap-fetch: loads GLAVEN.CFG and runs the retrieval cycle of
// the Retrieve button on it, printing what the window would show.
class FetchRun : public RetrievalListener {
public:
    // Sequence numbers start at 1, as the window's "Start With" field does, when
    // no earlier run is recorded (ResumeKeeper).
    static constexpr qint16 StartWith = 1;
    // How long a stop waits for the last pictures' sync: well inside the
    // stop's grace (StopSignals), so that it ends with its own words.
    static constexpr std::chrono::milliseconds StopFlushLimit{400};

    FetchRun(Clock &clock, FetchLog &log, const QString &configPath);

    // Serves the events until the last round is over or the run was stopped;
    // returns the exit status.
    int exec();
    // SIGINT or SIGTERM (`why` names it): stops like STOP; the run ends at once.
    void stop(const QString &why);

    const ConsoleDisplay &display() const { return m_display; }

    // A relative image directory is taken from here, as Stormtap does.
    void setProgramDirectory(const QString &directory) { m_state.ProgramDirectory = directory; }

    // The LoopCount that means "until stopped". A run of the cycle ends after
    // that many rounds; the fetcher then goes on with a new one. Tests lower it.
    void setEndlessRounds(qint16 rounds) { m_endlessRounds = rounds; }
    // As a service: after the last of GLAVEN.CFG's rounds a new run begins,
    // whatever their number; only a stop, or a rejected password, ends it.
    void setUntilStopped(bool untilStopped) { m_untilStopped = untilStopped; }

    // Each round's entries side by side over at most `connections` connections,
    // without pauses (0: one after the other, with the window's pauses).
    void setParallel(int connections) { m_cycle.setParallel(connections); }

    // The days kept of --keep-days, in place of those saved beside GLAVEN.CFG.
    void setKeepDays(std::optional<int> days) { m_keepDays = days; }

private:
    QString loadConfigFile();
    bool goesOn() const;
    bool isLastRound() const;
    void tell(const RetrievalEvent &event) override;
    void cycleFinished();
    [[noreturn]] static void endWhileSyncing(int status);
    void nextRun();
    void fetchEnded(const FetchOutcome &outcome);
    void roundEnded(const news::RoundEnded &round);
    void picturesDurable(const FlushResult &result);
    FlushFollowUp recordFollowUp();

    State m_state;
    FetchLog &m_log;
    QString m_configPath;
    ConsoleDisplay m_display;
    RetrievalCycle m_cycle;
    Alarm m_nextRun;
    QEventLoop m_loop;
    QString m_stoppedBy;
    int m_exitStatus = FetchDone;
    qint16 m_endlessRounds = EndlessRounds;
    bool m_untilStopped = false;
    ResumeKeeper m_resume;
    bool m_lastRoundFailed = false;
    qint64 m_nextCheckMs = 0; // when the round after the last one begun is due
    std::optional<int> m_keepDays;
};

} // namespace stormtap
