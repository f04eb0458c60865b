/*
 * Collects what the retrieval window would show from the events a RetrievalCycle emits, so tests
 * can compare text, progress and counts. tell dispatches each event on its news type through
 * std::visit. Entry events rewrite one line by row, progress goes through record, and the other
 * events feed lists or counters. The onProgress and onEntryEnded hooks let a test react while the
 * run is going. Only events emitted after listenTo are seen, so it must be called before the run.
 */
#pragma once

#include "retrieval/RetrievalCycle.h"
#include "retrieval/RetrievalNews.h"
#include "retrieval/RetrievalWords.h"

#include <QStringList>

#include <functional>

// The retrieval screen of a test: it keeps what the window would show, made
// of the run's events as the window makes it.
struct RecordingDisplay : stormtap::RetrievalListener {
    RecordingDisplay() = default;
    // Listens to a cycle's events from now on.
    explicit RecordingDisplay(stormtap::RetrievalCycle &cycle) { listenTo(cycle); }
    void listenTo(stormtap::RetrievalCycle &cycle)
    {
        // The connection has no context object, so it lasts as long as the cycle, and the display
        // must outlive every event the cycle emits.
        QObject::connect(&cycle, &stormtap::RetrievalCycle::told,
                         [this](const stormtap::RetrievalEvent &event) { tell(event); });
    }

    QStringList lines;
    QList<int> progress;
    QStringList lastChecks, nextChecks, rounds;
    QString roundsOf;
    bool downloading = false;
    std::function<void(int)> onProgress;
    // Every fetch's end, STOP's included.
    std::function<void(qint16 entry, const stormtap::FetchOutcome &outcome)> onEntryEnded;
    int hidden = 0, newImageAlerts = 0, alerts = 0, accessDenials = 0;
    QStringList busyHolders; // one for every run that found its folder written by another
    QStringList distrusted;  // servers caught sending replies nobody asked for
    QStringList cleanups;    // what each round's cleanup of the archive said

    void tell(const stormtap::RetrievalEvent &event) override
    {
        using namespace stormtap;
        std::visit(Overloaded{
                       [this](const news::RunStarted &started) {
                           // A new run starts from no lines and a 0 in progress, even if an
                           // earlier run on the same display left lines behind.
                           lines.clear();
                           record(0);
                           roundsOf = roundsText(started.loopCount);
                       },
                       [this](const news::CollectionBusy &busy) { busyHolders << busy.holder; },
                       [this](const news::RoundStarted &round) {
                           lastChecks << displayDateTime(round.at);
                           nextChecks << (round.nextAt.isValid() ? displayDateTime(round.nextAt) : QString());
                           rounds << QString::number(round.number);
                       },
                       [this](const news::EntryStarted &started) {
                           // Entries count from 1 and rows from 0. An entry that starts
                           // unannounced leaves its row as it was.
                           if (started.announced)
                               setLine(started.entry - 1, gettingLine(started));
                       },
                       [this](const news::Progress &p) { record(p.percent); },
                       [this](const news::Downloading &d) { downloading = d.active; },
                       [this](const news::NewImage &) { ++newImageAlerts; },
                       [this](const news::AlertStarted &) { ++alerts; },
                       [this](const news::AccessDenied &) { ++accessDenials; },
                       [this](const news::EntryEnded &ended) {
                           // A stopped fetch keeps whatever its row said before, but the
                           // onEntryEnded hook still hears of it.
                           if (ended.outcome.kind != FetchOutcome::Stopped)
                               setLine(ended.entry - 1, entryLine(ended));
                           if (onEntryEnded)
                               onEntryEnded(ended.entry, ended.outcome);
                       },
                       [this](const news::ServerDistrusted &d) { distrusted << d.origin; },
                       [this](const news::ArchivePruned &p) { cleanups << prunedText(p); },
                       [this](const news::RunEnded &ended) { hidden += ended.allRounds ? 1 : 0; },
                       [](const auto &) {},
                   },
                   event);
    }

private:
    void record(int percent)
    {
        // Every percent is kept in order, including the 0 that each RunStarted records.
        progress << percent;
        if (onProgress)
            onProgress(percent);
    }
    void setLine(int row, const QString &text)
    {
        // The row is replaced when it exists. Past the end, the text is appended: with one line
        // and row 3, qMin(3, 1) inserts at index 1, so the list never has gaps.
        if (lines.size() > row)
            lines.removeAt(row);
        lines.insert(qMin(row, int(lines.size())), text);
    }
};
