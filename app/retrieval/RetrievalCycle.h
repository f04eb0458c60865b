#pragma once

#include "Clock.h"
#include "Http1.h"
#include "ImageFetch.h"
#include "ParallelFetch.h"
#include "Waiter.h"
#include "state/State.h"

#include <functional>
#include <memory>

namespace stormtap {

class RetrievalDisplay;

// A retrieval run: LoopCount rounds, RefreshMinutes apart from round start to
// round start, each fetching every entry of the fetch list once. It runs inside
// the caller (the Retrieve handler) and waits on the event queue, so STOP and the
// network are served while it runs.
class RetrievalCycle {
public:
    // getConfig reloads the settings and the fetch list (GLAVEN.CFG).
    RetrievalCycle(State &state, Clock &clock, RetrievalDisplay &display, std::function<void()> getConfig);

    void run();
    // STOP: stops the request in progress; the run ends at its next test.
    void stop();
    // EXIT: releases the round's connection.
    void roundSwitchOff();

    // From now on each round fetches its entries side by side over at most
    // `connections` connections, without the pauses (0: one after the other,
    // as the window does).
    void setParallel(int connections);

    // From the start of a run until it has ended, a stopped run's unwinding included.
    bool isRunning() const { return m_running; }

    void setClock(Clock &clock) { m_waiter.setClock(clock); }
    HTTP1 &http() { return m_http; }
    ImageFetch &fetch() { return m_fetch; }
    Waiter &waiter() { return m_waiter; }

    // Told of every fetch's outcome, for tests and the benchmark.
    std::function<void(qint16 current, const FetchOutcome &outcome)> onFetchEnded;
    // Told when a round has fetched all its entries (not when STOP ended it).
    std::function<void()> onRoundEnded;

private:
    void startRound();

    State &m_state;
    RetrievalDisplay &m_display;
    std::function<void()> m_getConfig;
    Waiter m_waiter;
    HTTP1 m_http;
    ImageFetch m_fetch;
    std::unique_ptr<ParallelFetch> m_parallel;
    bool m_running = false;
};

// Local date-times as the retrieval screen shows them: the platform's short form.
QString displayDateTime(const QDateTime &when);

} // namespace stormtap
