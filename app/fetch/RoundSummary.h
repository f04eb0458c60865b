#pragma once

#include "state/FetchOutcome.h"

#include <QString>

namespace stormtap {

// The outcomes of one round's fetches, counted for the line that ends the round
// and for the exit status.
struct RoundSummary {
    int stored = 0;
    int unchanged = 0;
    int failed = 0;

    void count(const FetchOutcome &outcome);
    // "Round 2: 1 stored, 3 unchanged, 0 failed"
    QString text(qint16 round) const;
};

} // namespace stormtap
