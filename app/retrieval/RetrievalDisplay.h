#pragma once

#include "state/FetchOutcome.h"

#include <QString>

namespace stormtap {

// What a retrieval shows and starts: the window's retrieval screen implements
// it, stormtap-fetch prints it, tests record it.
class RetrievalDisplay {
public:
    virtual ~RetrievalDisplay() = default;

    // The status list, one line per fetch-list entry (rows from 0).
    virtual int statusLineCount() const = 0;
    virtual void removeStatusLine(int row) = 0;
    virtual void insertStatusLine(int row, const QString &text) = 0;
    virtual void clearStatusLines() = 0;
    // The line of one entry, the others left as they are; a display that fills
    // its lines out of order (entries fetched side by side) makes room first.
    virtual void setStatusLine(int row, const QString &text)
    {
        if (statusLineCount() > row)
            removeStatusLine(row);
        insertStatusLine(row, text);
    }
    // An entry's fetch has ended with `outcome`, and `line` is its status line
    // now: once per entry that ended (a stopped fetch's line stays as it was). A
    // display that sets failures apart knows them from the outcome, never from
    // the line's words.
    virtual void entryEnded(int row, const FetchOutcome & /*outcome*/, const QString &line)
    {
        setStatusLine(row, line);
    }

    virtual void setProgress(int percent) = 0; // 0 to 100
    virtual void setLastCheck(const QString &text) = 0;
    virtual void setNextCheck(const QString &text) = 0;
    virtual void setRound(const QString &text) = 0;
    // The number of rounds of the run: LoopCount (see roundsText).
    virtual void setRounds(qint16 loopCount) = 0;
    virtual void setDownloading(bool shown) = 0;
    virtual void hideScreen() = 0;

    // A reply was taken for a new image (the alert flag), and the alert starts.
    virtual void newImageAlert() = 0;
    virtual void alertStart() = 0;
    // The server rejected the user name or password.
    virtual void accessDenied() = 0;
    // The run did not begin: `holder` (collectionBusyText) is storing pictures
    // in `directory` already.
    virtual void collectionBusy(const QString &directory, const QString &holder) = 0;
    // `origin` sent a reply nobody asked for (distrustedServerText); the run
    // goes on, each later request to it on a new connection.
    virtual void serverDistrusted(const QString &origin) = 0;
};

// What a retrieval that finds another writing its image folder says.
QString collectionBusyText(const QString &directory, const QString &holder);

// What a retrieval says of a server caught sending a reply nobody asked for.
QString distrustedServerText(const QString &origin);

// How the retrieval screen shows the number of rounds: LoopCount, or "~" for
// the endless value.
QString roundsText(qint16 loopCount);

} // namespace stormtap
