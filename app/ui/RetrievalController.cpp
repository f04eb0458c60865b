#include "RetrievalController.h"

namespace stormtap {

RetrievalController::RetrievalController(State &state, RetrievalDisplay &display, std::function<void()> getConfig)
    : m_cycle(state, m_clock, display, std::move(getConfig))
{
}

void RetrievalController::run() { m_cycle.start(); }

void RetrievalController::stop() { m_cycle.stop(); }

void RetrievalController::roundSwitchOff() { m_cycle.roundSwitchOff(); }

} // namespace stormtap
