#pragma once

#include "state/State.h"

#include <QString>

namespace stormtap {

// What to do when SITES.DAT is not there: Stormtap creates an empty one (the
// user is told where to put the sites), or, installed in a system prefix where
// nothing is ever written, reports it missing; the viewer only reads what is there.
enum class MissingSitesFile { Create, Report, Leave };

struct LoadedCatalogue {
    QString problem;      // what is wrong with the file, with its path; empty when all was read
    bool created = false; // the file was missing and an empty one has been made
};

// Opens SITES.DAT at `path` through the safe user-file reader and reads its
// sites into the state; the complete sites read before a problem are kept. A
// file that cannot be opened leaves an empty catalogue. With Leave, a missing
// file is no problem and leaves the state as it was; with Report, it is a
// problem and leaves an empty catalogue.
LoadedCatalogue loadCatalogue(const QString &path, State &state, MissingSitesFile missing);

} // namespace stormtap
