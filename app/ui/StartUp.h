#pragma once

#include "config/ConfigLocation.h"
#include "state/State.h"

#include <QStringList>

#include <memory>

namespace stormtap {

class frmMain;

// The start-up sequence: sets the state, reads the catalogue from SITES.DAT in
// the program directory and shows the main window. A problem with SITES.DAT is
// reported once the window shows; the program starts all the same. A program
// directory in one of `systemPrefixes` is never written: neither SITES.DAT nor
// GLAVEN.CFG is made there.
std::unique_ptr<frmMain> startUp(State &state, const QString &programDirectory,
                                 const QStringList &systemPrefixes = stormtap::systemPrefixes());

} // namespace stormtap
