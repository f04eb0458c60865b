#pragma once

#include "retrieval/RetrievalNews.h"

#include <QStringList>

namespace stormtap {

class FetchLog;

// The retrieval screen as lines of text: every status line the window would
// show, and the start of every round.
class ConsoleDisplay : public RetrievalListener {
public:
    explicit ConsoleDisplay(FetchLog &log) : m_log(log) {}

    void tell(const RetrievalEvent &event) override;

    // The status list as the window would show it now.
    const QStringList &lines() const { return m_lines; }

    // A run found another retrieval writing its image folder.
    bool collectionWasBusy() const { return m_collectionBusy; }

private:
    void roundStarted(const news::RoundStarted &round);
    void putLine(int row, const QString &text);

    FetchLog &m_log;
    QStringList m_lines;
    qint16 m_loopCount = 0;
    bool m_collectionBusy = false;
};

} // namespace stormtap
