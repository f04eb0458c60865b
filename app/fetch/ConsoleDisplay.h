#pragma once

#include "retrieval/RetrievalDisplay.h"
#include "state/State.h"

#include <QStringList>

namespace stormtap {

class Clock;
class FetchLog;

// The retrieval screen as lines of text: every status line the window would
// show, and the start of every round.
class ConsoleDisplay : public RetrievalDisplay {
public:
    ConsoleDisplay(const State &state, const Clock &clock, FetchLog &log) : m_state(state), m_clock(clock), m_log(log)
    {
    }

    // The status list as the window would show it now.
    const QStringList &lines() const { return m_lines; }

    int statusLineCount() const override { return int(m_lines.size()); }
    void removeStatusLine(int row) override { m_lines.removeAt(row); }
    void insertStatusLine(int row, const QString &text) override;
    void clearStatusLines() override { m_lines.clear(); }
    void setStatusLine(int row, const QString &text) override;
    void entryEnded(int row, const FetchOutcome &outcome, const QString &line) override;

    void setProgress(int) override {}
    void setLastCheck(const QString &) override {}
    void setNextCheck(const QString &text) override { m_nextShown = !text.isEmpty(); }
    void setRound(const QString &text) override;
    void setRounds(qint16 loopCount) override { m_loopCount = loopCount; }
    void setDownloading(bool) override {}
    void hideScreen() override {}
    void newImageAlert() override {}
    void alertStart() override {}
    void accessDenied() override {}
    void collectionBusy(const QString &directory, const QString &holder) override;
    void serverDistrusted(const QString &origin) override;

    // A run found another retrieval writing its image folder.
    bool collectionWasBusy() const { return m_collectionBusy; }

private:
    void putLine(int row, const QString &text);

    const State &m_state;
    const Clock &m_clock;
    FetchLog &m_log;
    QStringList m_lines;
    qint16 m_loopCount = 0;
    bool m_nextShown = false;
    bool m_collectionBusy = false;
};

} // namespace stormtap
