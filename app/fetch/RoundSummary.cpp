/*
 * Turns a finished round's counts of stored, unchanged and failed pictures into a single line of
 * text.
 */
#include "RoundSummary.h"

namespace stormtap {

QString roundSummaryText(const news::RoundEnded &round)
{
    return QStringLiteral("Round %1: %2 stored, %3 unchanged, %4 failed")
        .arg(round.number)
        .arg(round.stored)
        .arg(round.unchanged)
        .arg(round.failed);
}

} // namespace stormtap
