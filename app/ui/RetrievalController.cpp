/*
 * Wires a RetrievalCycle, running on the system clock, to a listener that is told each of its
 * events.
 */
#include "RetrievalController.h"

namespace stormtap {

// m_clock is declared before m_cycle, so it exists when the cycle is given it; display is held by
// reference and must outlive m_cycle.
RetrievalController::RetrievalController(State &state, RetrievalListener &display, std::function<void()> getConfig)
    : m_cycle(state, m_clock, std::move(getConfig))
{
    QObject::connect(&m_cycle, &RetrievalCycle::told, [&display](const RetrievalEvent &event) { display.tell(event); });
}

void RetrievalController::run() { m_cycle.start(); }

void RetrievalController::stop() { m_cycle.stop(); }

void RetrievalController::roundSwitchOff() { m_cycle.roundSwitchOff(); }

} // namespace stormtap
