/*
 * Starts stormtap-fetch: prepares the process before QCoreApplication exists, names the
 * application, then runs the fetch program on the system clock.
 */
#include "FetchProgram.h"
#include "retrieval/Clock.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    stormtap::setUpFetchProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stormtap-fetch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(STORMTAP_VERSION));
    stormtap::SystemClock clock;
    return stormtap::runFetchProgram(clock);
}
