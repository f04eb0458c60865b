#include "ConsoleDisplay.h"

#include "FetchLog.h"
#include "retrieval/Clock.h"

namespace stormtap {

void ConsoleDisplay::insertStatusLine(int row, const QString &text)
{
    m_lines.insert(qBound(0, row, int(m_lines.size())), text);
    print(text);
}

// Entries fetched side by side end in any order: the rows before stay empty
// until their entries end.
void ConsoleDisplay::setStatusLine(int row, const QString &text)
{
    if (row < 0)
        return;
    while (m_lines.size() <= row)
        m_lines.append(QString());
    m_lines[row] = text;
    print(text);
}

// A failed fetch's line is an error; every other line is news.
void ConsoleDisplay::print(const QString &statusLine)
{
    if (m_failureFollows)
        m_log.failure(statusLine);
    else
        m_log.info(statusLine);
    m_failureFollows = false;
}

void ConsoleDisplay::setRound(const QString &text)
{
    QString line = QStringLiteral("Round ") + text;
    // Below 1 (a hand-edited GLAVEN.CFG) the end test is never met.
    if (m_rounds == QLatin1String("~"))
        line += QStringLiteral(" (endless rounds)");
    else if (m_state.settings.LoopCount < 1)
        line += QStringLiteral(" (until stopped)");
    else
        line += QStringLiteral(" of ") + m_rounds;
    if (m_nextShown) {
        const qint64 untilNext = m_state.NextCheckTime - m_clock.monotonicMs();
        line += QStringLiteral(", next round at ") + FetchLog::timeText(m_clock.localNow().addMSecs(untilNext));
    }
    m_log.info(line);
}

} // namespace stormtap
