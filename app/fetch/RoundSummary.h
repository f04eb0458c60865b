#pragma once

#include "retrieval/RetrievalNews.h"

#include <QString>

namespace stormtap {

// The line that ends a round: "Round 2: 1 stored, 3 unchanged, 0 failed".
QString roundSummaryText(const news::RoundEnded &round);

} // namespace stormtap
