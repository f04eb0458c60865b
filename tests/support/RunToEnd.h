#pragma once

#include "retrieval/RetrievalCycle.h"

#include <QEventLoop>

// Starts a run and serves the events until it has ended, as the program's
// event loop would.
inline void runToEnd(stormtap::RetrievalCycle &cycle)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&cycle, &stormtap::RetrievalCycle::finished, &loop, &QEventLoop::quit);
    cycle.start();
    if (cycle.isRunning())
        loop.exec();
    QObject::disconnect(connection);
}
