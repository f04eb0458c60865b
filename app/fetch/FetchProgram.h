#pragma once

namespace stormtap {

class Clock;

// Before the QCoreApplication is made: the heap kept for a round
// (keepHeapForTheRound), and Qt's own event loop rather than GLib's, which
// polls twice each time it wakes and has nothing of this program's to serve
// (set QT_NO_GLIB to a value of your own to choose).
void setUpFetchProcess();

// stormtap-fetch on top of a QCoreApplication that already exists: reads the
// command line, runs the retrieval and returns the exit status. The clock is a
// parameter so that tests can run the very program with pauses that pass at once.
int runFetchProgram(Clock &clock);

} // namespace stormtap
