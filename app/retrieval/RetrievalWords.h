#pragma once

#include "RetrievalNews.h"

#include <QDateTime>
#include <QString>

namespace stormtap {

// The words both displays of a run make of its news: the retrieval screen's
// lines are the fetcher's lines.

// "Getting Site KENX": a paced entry's line while it is fetched.
QString gettingLine(const news::EntryStarted &started);

// The line an ended fetch leaves: "KENX ... <Last-Modified> -  #3" for a stored
// picture ("... -  KENX_20261213_010812-2.gif" in the archive), "KENX -- Repeat <time> #2" for one that has not changed
// (naming the file that holds it when the collection had it already), "KENX -- Failed 404" for one that stored nothing
// (the words from failureText). Empty for a stopped fetch, whose line stays as it was.
QString entryLine(const news::EntryEnded &ended);

// How the retrieval screen shows the number of rounds: LoopCount, or "~" for
// the endless value.
QString roundsText(qint16 loopCount);

// Local date-times as the retrieval screen shows them: the platform's short form.
QString displayDateTime(const QDateTime &when);

// What a retrieval that finds another writing its image folder says.
QString collectionBusyText(const QString &directory, const QString &holder);

// "Cleanup: 12 pictures of KENX and KABR removed; kept from 2026-12-11 14:10 UTC on."
QString prunedText(const news::ArchivePruned &pruned);

// What a retrieval says of a server caught sending a reply nobody asked for.
QString distrustedServerText(const QString &origin);

} // namespace stormtap
