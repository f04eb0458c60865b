#include "RetrievalDisplay.h"

#include "state/State.h"

namespace stormtap {

QString roundsText(qint16 loopCount)
{
    return loopCount < EndlessRounds ? QString::number(loopCount) : QStringLiteral("~");
}

} // namespace stormtap
