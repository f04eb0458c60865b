#pragma once

#include <QString>

namespace stormtap {

// How a store of a new picture ended: stored under `name`, or found held
// already there.
struct StoreResult {
    QString name;
    bool repeat = false; // the same bytes were there: nothing was written
    QString problem;     // why nothing could be stored; empty when all went well
    bool ok() const { return problem.isEmpty(); }
};

} // namespace stormtap
