#pragma once

#include "retrieval/RetrievalCycle.h"

#include <QEventLoop>

// Starts a run and serves the events until it has ended, as the program's
// event loop would.
inline void runToEnd(stormtap::RetrievalCycle &cycle)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&cycle, &stormtap::RetrievalCycle::told, &loop,
                                             [&loop](const stormtap::RetrievalEvent &event) {
                                                 if (std::holds_alternative<stormtap::news::RunEnded>(event))
                                                     loop.quit();
                                             });
    cycle.start();
    if (cycle.isRunning())
        loop.exec();
    QObject::disconnect(connection);
}
