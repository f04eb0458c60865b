#include "RoundSummary.h"

namespace stormtap {

void RoundSummary::count(const FetchOutcome &outcome)
{
    if (outcome.kind == FetchOutcome::Stored)
        ++stored;
    else if (outcome.kind == FetchOutcome::NotModified)
        ++unchanged;
    else if (outcome.failed())
        ++failed;
}

QString RoundSummary::text(qint16 round) const
{
    return QStringLiteral("Round %1: %2 stored, %3 unchanged, %4 failed")
        .arg(round)
        .arg(stored)
        .arg(unchanged)
        .arg(failed);
}

} // namespace stormtap
