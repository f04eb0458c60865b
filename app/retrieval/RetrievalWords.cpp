/*
 * Turns a run's news values into the words both displays show: an entry's line while it is fetched
 * and once it has ended, the round count, local date-times, the archive cleanup summary, and the
 * sentences for a busy folder or a distrusted server. entryLine picks its form from the outcome's
 * kind and leaves failure wording to failureText.
 */
#include "RetrievalWords.h"

#include "state/State.h"

#include <QDir>
#include <QLocale>

namespace stormtap {

QString gettingLine(const news::EntryStarted &started) { return QStringLiteral("Getting ") + started.displayText; }

QString entryLine(const news::EntryEnded &ended)
{
    const FetchOutcome &outcome = ended.outcome;
    switch (outcome.kind) {
    case FetchOutcome::Stopped: return QString();
    case FetchOutcome::Stored:
        // The archive's line names the file, so that a second picture of the
        // same second ("-2") shows.
        return ended.prefix + QStringLiteral(" ... ") + ended.lastModified + QStringLiteral(" -  ") +
               (ended.naming == Naming::DateTime ? ended.storedName : QLatin1Char('#') + QString::number(ended.number));
    case FetchOutcome::NotModified: {
        // Only the last 12 characters of Last-Modified are kept; for an HTTP date ending in
        // hh:mm:ss GMT that is the time of day and zone, and a shorter string is kept whole by
        // right().
        QString line = ended.prefix + QStringLiteral(" -- Repeat ") + ended.lastModified.right(12) +
                       QStringLiteral(" #") + QString::number(ended.number);
        if (!outcome.detail.isEmpty())
            line += QStringLiteral(" (the same picture as ") + outcome.detail + QLatin1Char(')');
        return line;
    }
    // Every other kind counts as a failure and takes its words from failureText, so an HttpStatus
    // of 404 ends the line with "Failed 404".
    default: return ended.prefix + QStringLiteral(" -- Failed ") + failureText(outcome);
    }
}

QString roundsText(qint16 loopCount)
{
    return loopCount < EndlessRounds ? QString::number(loopCount) : QStringLiteral("~");
}

// Follows the system locale's short format, so the same moment reads differently on machines set
// up differently.
QString displayDateTime(const QDateTime &when) { return QLocale::system().toString(when, QLocale::ShortFormat); }

QString collectionBusyText(const QString &directory, const QString &holder)
{
    return QStringLiteral("%1 is already storing pictures in %2; one retrieval at a time may write there, and "
                          "this one fetched nothing.")
        .arg(holder, QDir::toNativeSeparators(directory));
}

QString prunedText(const news::ArchivePruned &pruned)
{
    // With no prefixes, value(0) gives an empty string and the loop never runs; with A, B, C the
    // loop adds ", B" at i = 1 and " and C" at i = 2, giving "A, B and C".
    QString entries = pruned.prefixes.value(0);
    for (qsizetype i = 1; i < pruned.prefixes.size(); ++i)
        entries +=
            (i + 1 == pruned.prefixes.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + pruned.prefixes[i];
    // Only exactly one takes the singular; zero reads "0 pictures".
    const QString pictures =
        pruned.removed == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(pruned.removed);
    // oldestKept is turned to UTC before it is formatted, so a local date-time still shows the UTC
    // minute that the words promise.
    return QStringLiteral("Cleanup: %1 of %2 removed; kept from %3 UTC on.")
        .arg(pictures, entries, pruned.oldestKept.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QString distrustedServerText(const QString &origin)
{
    return QStringLiteral("%1 sent a reply nobody asked for: each later request to it goes on a new connection of "
                          "its own.")
        .arg(origin);
}

} // namespace stormtap
