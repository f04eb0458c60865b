#pragma once

#include "retrieval/RetrievalDisplay.h"

#include <QStringList>

#include <functional>

// The retrieval screen of a test: it keeps what was shown.
struct RecordingDisplay : stormtap::RetrievalDisplay {
    QStringList lines;
    QList<int> progress;
    QStringList lastChecks, nextChecks, rounds;
    QString roundsOf;
    bool downloading = false;
    std::function<void(int)> onProgress;
    int hidden = 0, newImageAlerts = 0, alerts = 0, accessDenials = 0;
    QStringList busyHolders; // one for every run that found its folder written by another
    QStringList distrusted;  // servers caught sending replies nobody asked for

    int statusLineCount() const override { return int(lines.size()); }
    void removeStatusLine(int row) override { lines.removeAt(row); }
    void insertStatusLine(int row, const QString &text) override { lines.insert(qMin(row, int(lines.size())), text); }
    void clearStatusLines() override { lines.clear(); }
    void setProgress(int percent) override
    {
        progress << percent;
        if (onProgress)
            onProgress(percent);
    }
    void setLastCheck(const QString &text) override { lastChecks << text; }
    void setNextCheck(const QString &text) override { nextChecks << text; }
    void setRound(const QString &text) override { rounds << text; }
    void setRounds(qint16 loopCount) override { roundsOf = stormtap::roundsText(loopCount); }
    void setDownloading(bool shown) override { downloading = shown; }
    void hideScreen() override { ++hidden; }
    void newImageAlert() override { ++newImageAlerts; }
    void alertStart() override { ++alerts; }
    void accessDenied() override { ++accessDenials; }
    void collectionBusy(const QString &, const QString &holder) override { busyHolders << holder; }
    void serverDistrusted(const QString &origin) override { distrusted << origin; }
};
