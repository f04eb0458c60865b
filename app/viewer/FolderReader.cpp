#include "FolderReader.h"

#include <QMetaObject>

namespace stormtap::viewer {

FolderReader::FolderReader(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<stormtap::viewer::FolderListing>();
    m_pool.setMaxThreadCount(1);
}

FolderReader::~FolderReader()
{
    // Answers are posted to this object: none may arrive once it is gone.
    m_pool.clear();
    m_pool.waitForDone();
}

void FolderReader::read(const QString &directory)
{
    if (m_reading) {
        m_again = directory;
        m_readAgain = true;
        return;
    }
    start(directory);
}

void FolderReader::start(const QString &directory)
{
    m_reading = true;
    m_pool.start([this, directory] {
        const DirectoryListing files = listImageDirectory(directory);
        FolderListing listing{groupByPrefix(files), discoverPrefixes(files)};
        QMetaObject::invokeMethod(
            this,
            [this, directory, listing = std::move(listing)] {
                m_reading = false;
                emit listed(directory, listing);
                // The folder changed while it was read: read it once more.
                if (m_readAgain && !m_reading) {
                    m_readAgain = false;
                    start(m_again);
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace stormtap::viewer
