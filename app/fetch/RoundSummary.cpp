#include "RoundSummary.h"

namespace stormtap {

bool RoundSummary::isFailure(const FetchOutcome &outcome)
{
    switch (outcome.kind) {
    case FetchOutcome::Stored:
    case FetchOutcome::NotModified:
    case FetchOutcome::Stopped: return false;
    case FetchOutcome::TooShort:
    case FetchOutcome::NotAnImage:
    case FetchOutcome::Incomplete:
    case FetchOutcome::Failed:
    case FetchOutcome::TimedOut:
    case FetchOutcome::Abandoned: return true;
    }
    return true;
}

void RoundSummary::count(const FetchOutcome &outcome)
{
    if (outcome.kind == FetchOutcome::Stored)
        ++stored;
    else if (outcome.kind == FetchOutcome::NotModified)
        ++unchanged;
    else if (isFailure(outcome))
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
