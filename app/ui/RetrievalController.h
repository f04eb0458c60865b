#pragma once

#include "retrieval/Clock.h"
#include "retrieval/RetrievalCycle.h"
#include "state/State.h"

#include <functional>

namespace stormtap {

class RetrievalListener;

// Starts a retrieval from the Retrieve handler and shows it on the display it
// is given (the retrieval screen).
class RetrievalController {
public:
    // getConfig reloads GLAVEN.CFG at the start of a run.
    RetrievalController(State &state, RetrievalListener &display, std::function<void()> getConfig);

    // From the start of a run until it has ended.
    bool isRunning() const { return m_cycle.isRunning(); }

    // Starts a run and returns at once.
    void run();
    // STOP: stops the request in progress and ends the run at once.
    void stop();
    // EXIT: releases the connection of the round.
    void roundSwitchOff();

    // For tests: the cycle and its clock.
    RetrievalCycle &cycle() { return m_cycle; }
    void setClock(Clock &clock) { m_cycle.setClock(clock); }

private:
    SystemClock m_clock;
    RetrievalCycle m_cycle;
};

} // namespace stormtap
