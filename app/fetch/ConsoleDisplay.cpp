#include "ConsoleDisplay.h"

#include "FetchLog.h"
#include "retrieval/Clock.h"

namespace stormtap {

void ConsoleDisplay::insertStatusLine(int row, const QString &text)
{
    m_lines.insert(qBound(0, row, int(m_lines.size())), text);
    m_log.info(text);
}

void ConsoleDisplay::setStatusLine(int row, const QString &text)
{
    putLine(row, text);
    m_log.info(text);
}

// A failed fetch's line is an error; every other line is news.
void ConsoleDisplay::entryEnded(int row, const FetchOutcome &outcome, const QString &line)
{
    putLine(row, line);
    if (outcome.failed())
        m_log.failure(line);
    else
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

void ConsoleDisplay::setRound(const QString &text)
{
    QString line = QStringLiteral("Round ") + text;
    // Below 1 (a hand-edited GLAVEN.CFG) the end test is never met.
    if (m_loopCount >= EndlessRounds)
        line += QStringLiteral(" (endless rounds)");
    else if (m_loopCount < 1)
        line += QStringLiteral(" (until stopped)");
    else
        line += QStringLiteral(" of ") + QString::number(m_loopCount);
    if (m_nextShown) {
        const qint64 untilNext = m_state.NextCheckTime - m_clock.monotonicMs();
        line += QStringLiteral(", next round at ") + FetchLog::timeText(m_clock.localNow().addMSecs(untilNext));
    }
    m_log.info(line);
}

void ConsoleDisplay::collectionBusy(const QString &directory, const QString &holder)
{
    m_collectionBusy = true;
    m_log.failure(collectionBusyText(directory, holder));
}

void ConsoleDisplay::serverDistrusted(const QString &origin) { m_log.failure(distrustedServerText(origin)); }

} // namespace stormtap
