#pragma once

#include "EntryFiles.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>

namespace stormtap::viewer {

// What one reading of the image directory found: every entry's files, and the
// prefixes the names suggest (for a folder shown without a fetch list). A
// reading comes in parts: each but the last holds the files of a few entries
// only, the last (`complete`) those of every entry.
struct FolderListing {
    FilesByPrefix groups;
    QStringList discovered;
    bool complete = true;
};

// Reads the image directory on a worker thread, so that a folder of many
// thousand pictures never holds up the window. One reading runs at a time; a
// request during it starts one more reading once it ends. The entries named
// first get their files first, in parts of 1, 2, 4, ... entries, so that the
// tiles in view start decoding before the whole folder is looked at.
class FolderReader : public QObject {
    Q_OBJECT
public:
    explicit FolderReader(QObject *parent = nullptr);
    ~FolderReader() override;

    // `first`: the prefixes whose files are wanted first, in order; without them,
    // the prefixes the names suggest, sorted.
    void read(const QString &directory, const QStringList &first = QStringList());
    bool isReading() const { return m_reading; }
    // How many of the `first` entries are in view (negative while unknown): once
    // their files are handed over, the rest of a reading yields the processor to
    // the decoding of their tiles and to the window.
    void setEntriesInView(int count) { m_entriesInView.store(count); }

signals:
    void listed(const QString &directory, const stormtap::viewer::FolderListing &listing);

private:
    void start(const QString &directory, const QStringList &first);
    void post(const QString &directory, FolderListing listing);

    QThreadPool m_pool;
    std::atomic<int> m_entriesInView{-1};
    bool m_reading = false;
    QString m_again; // the folder to read once more after the running reading
    QStringList m_againFirst;
    bool m_readAgain = false;
};

} // namespace stormtap::viewer
