#include "ConsoleDisplay.h"

#include "FetchLog.h"
#include "retrieval/RetrievalWords.h"
#include "state/State.h"

namespace stormtap {

void ConsoleDisplay::tell(const RetrievalEvent &event)
{
    std::visit(Overloaded{
                   [this](const news::RunStarted &started) {
                       m_lines.clear();
                       m_loopCount = started.loopCount;
                   },
                   [this](const news::CollectionBusy &busy) {
                       m_collectionBusy = true;
                       m_log.failure(collectionBusyText(busy.directory, busy.holder));
                   },
                   [this](const news::RoundStarted &round) { roundStarted(round); },
                   [this](const news::EntryStarted &started) {
                       if (!started.announced)
                           return;
                       const QString line = gettingLine(started);
                       putLine(started.entry - 1, line);
                       m_log.info(line);
                   },
                   [this](const news::EntryEnded &ended) {
                       if (ended.outcome.kind == FetchOutcome::Stopped)
                           return; // its line stays as it was
                       const QString line = entryLine(ended);
                       putLine(ended.entry - 1, line);
                       // A failed fetch's line is an error; every other line is news.
                       if (ended.outcome.failed())
                           m_log.failure(line);
                       else
                           m_log.info(line);
                   },
                   [this](const news::ArchivePruned &pruned) { m_log.info(prunedText(pruned)); },
                   [this](const news::ServerDistrusted &distrusted) {
                       m_log.failure(distrustedServerText(distrusted.origin));
                   },
                   // The bar, the alert and the rest are the window's; the
                   // fetcher says what they lead to (FetchRun).
                   [](const auto &) {},
               },
               event);
}

void ConsoleDisplay::roundStarted(const news::RoundStarted &round)
{
    QString line = QStringLiteral("Round ") + QString::number(round.number);
    // Below 1 (a hand-edited GLAVEN.CFG) the end test is never met.
    if (m_loopCount >= EndlessRounds)
        line += QStringLiteral(" (endless rounds)");
    else if (m_loopCount < 1)
        line += QStringLiteral(" (until stopped)");
    else
        line += QStringLiteral(" of ") + QString::number(m_loopCount);
    if (round.nextAt.isValid())
        line += QStringLiteral(", next round at ") + FetchLog::timeText(round.nextAt);
    m_log.info(line);
}

// Entries fetched side by side end in any order: the rows before stay empty
// until their entries end.
void ConsoleDisplay::putLine(int row, const QString &text)
{
    if (row < 0)
        return;
    while (m_lines.size() <= row)
        m_lines.append(QString());
    m_lines[row] = text;
}

} // namespace stormtap
