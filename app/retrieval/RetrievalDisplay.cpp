/*
 * Builds the retrieval screen's fixed texts: the round count, where any value from EndlessRounds
 * up shows as "~", and the sentences for a busy image folder and a distrusted server.
 */
#include "RetrievalDisplay.h"

#include "state/State.h"

#include <QDir>

namespace stormtap {

QString roundsText(qint16 loopCount)
{
    return loopCount < EndlessRounds ? QString::number(loopCount) : QStringLiteral("~");
}

QString collectionBusyText(const QString &directory, const QString &holder)
{
    // The folder is shown with the platform's own separators, so on Windows a path given with
    // slashes shows backslashes.
    return QStringLiteral("%1 is already storing pictures in %2; one retrieval at a time may write there, and "
                          "this one fetched nothing.")
        .arg(holder, QDir::toNativeSeparators(directory));
}

QString distrustedServerText(const QString &origin)
{
    return QStringLiteral("%1 sent a reply nobody asked for: each later request to it goes on a new connection of "
                          "its own.")
        .arg(origin);
}

} // namespace stormtap
