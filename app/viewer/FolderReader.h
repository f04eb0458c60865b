#pragma once

#include "EntryFiles.h"

#include <QObject>
#include <QThreadPool>

namespace stormtap::viewer {

// What one reading of the image directory found: every entry's files, and the
// prefixes the names suggest (for a folder shown without a fetch list).
struct FolderListing {
    FilesByPrefix groups;
    QStringList discovered;
};

// Reads the image directory on a worker thread, so that a folder of many
// thousand pictures never holds up the window. One reading runs at a time; a
// request during it starts one more reading once it ends.
class FolderReader : public QObject {
    Q_OBJECT
public:
    explicit FolderReader(QObject *parent = nullptr);
    ~FolderReader() override;

    void read(const QString &directory);
    bool isReading() const { return m_reading; }

signals:
    void listed(const QString &directory, const stormtap::viewer::FolderListing &listing);

private:
    void start(const QString &directory);

    QThreadPool m_pool;
    bool m_reading = false;
    QString m_again; // the folder to read once more after the running reading
    bool m_readAgain = false;
};

} // namespace stormtap::viewer
