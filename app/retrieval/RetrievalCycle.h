#pragma once

#include "Clock.h"
#include "Connections.h"
#include "EntryRequest.h"
#include "RetrievalNews.h"
#include "state/FetchOutcome.h"
#include "state/State.h"
#include "store/CollectionLock.h"
#include "store/FlushResult.h"
#include "store/FolderTidying.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace stormtap {

class CurlSession;
class PictureFlusher;
class FetchJob;
class HTTP1;

// A retrieval run: LoopCount rounds, RefreshMinutes apart from round start to
// round start, each fetching every entry of the fetch list once. It alone owns
// the run's progress in the state (RoundNumber, EntryIndex, NextCheckTime,
// StopRequested). The run is driven by the clock's alarms and the HTTP
// component's ends: start() returns at once and finished() tells the end, so
// the event loop, STOP and EXIT are served throughout. Everything it has to
// tell goes out as one stream of events (told), in order.
//
// Its entries are fetched by slots: one slot with the designed pauses (the
// window, a plain stormtap-fetch), or several side by side without them.
class RetrievalCycle : public QObject {
    Q_OBJECT
public:
    // Side by side, a round ends by the time the next one is due, though never
    // before two fetches' own limits (2 x 60 s) could pass, nor more than ten
    // minutes on.
    static constexpr qint64 LongestRoundMs = 10 * 60 * 1000;

    // getConfig reloads the settings and the fetch list (GLAVEN.CFG).
    RetrievalCycle(State &state, Clock &clock, std::function<void()> getConfig, QObject *parent = nullptr);
    ~RetrievalCycle() override;

    // Starts a run; nothing happens while one is running.
    void start();
    // STOP: the fetch in progress ends, nothing more is stored, and the run ends at once.
    void stop();
    // EXIT: releases the round's connections.
    void roundSwitchOff();

    // From now on each round fetches its entries side by side over at most
    // `connections` connections, without the pauses (0: one after the other,
    // as the window does).
    void setParallel(int connections);
    // The two seconds the retrieval screen stays after the last round (on by
    // default; nobody looks at stormtap-fetch's screen).
    void setFinishWait(bool on) { m_finishWait = on; }

    bool isRunning() const { return m_phase != Phase::Idle; }

    void setClock(Clock &clock);
    Clock &clock() const { return *m_clock; }

    // What is to follow each flush's pictures on the flushing thread, such as
    // a record of them (see PictureFlusher::setFollowUp).
    void setPicturesFollowUp(std::function<FlushFollowUp()> prepare);

    // The lock on the image folder that a run holds while it may store there.
    // A run takes it as it starts and lets go of it as it ends; a caller that
    // took it first (stormtap-fetch, for its whole life) keeps it.
    CollectionLock &collectionLock() { return m_lock; }

    // Makes every picture stored so far durable at once, in the calling thread:
    // for the end of a process, once the event loop is left.
    FlushResult flushNow();
    std::optional<FlushResult> flushWithin(std::chrono::milliseconds limit);

signals:
    // Every event of the run (RetrievalNews.h); RunEnded is the last of a run.
    void told(const stormtap::RetrievalEvent &event);

private:
    enum class Phase { Idle, Fetching, Flushing, Waiting, Finishing };

    void makeSlots(int connections);
    void startRound();
    void scheduleFill();
    void fill();
    void jobEnded(const news::EntryEnded &ended);
    void roundDone();
    void roundDurable();
    void alarmRang();
    void roundDeadlinePassed();
    void setRoundSwitch(bool on);
    bool takeCollectionLock();
    void end(bool allRounds);
    bool anyBusy() const;

    State &m_state;
    Clock *m_clock;
    std::function<void()> m_getConfig;
    Alarm m_alarm;
    Alarm m_roundDeadline;                     // side by side only
    std::unique_ptr<PictureFlusher> m_flusher; // its thread's headers stay out of this one
    FolderTidying m_tidying;
    CollectionLock m_lock;
    bool m_releaseLockAtEnd = false;
    quint64 m_runNumber = 0;                // so that a flush of a stopped run does not end a later round
    std::unique_ptr<CurlSession> m_session; // the slots' connections: one paced, several side by side
    std::vector<std::unique_ptr<HTTP1>> m_http;
    std::vector<std::unique_ptr<FetchJob>> m_jobs;
    bool m_parallel = false;
    bool m_finishWait = true;
    bool m_fillPending = false;
    Phase m_phase = Phase::Idle;
    news::RoundEnded m_round; // the outcomes of the round's fetches, counted
    qint16 m_next = 1;        // the next entry of the round to start
    std::optional<RunServer> m_server;
};

} // namespace stormtap
