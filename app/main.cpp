/*
 * Starts the program: checks for a display, creates the application, then the state and main
 * window, and runs the event loop.
 */
#include "desktop/DisplayCheck.h"
#include "state/State.h"
#include "ui/StartUp.h"
#include "ui/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (stormtap::reportMissingDisplay("stormtap", argv[0]))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stormtap"));

    stormtap::State state;
    // `window` keeps the main window until the event loop returns.
    auto window = stormtap::startUp(state, QCoreApplication::applicationDirPath());
    return app.exec();
}
