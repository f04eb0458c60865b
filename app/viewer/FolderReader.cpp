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

void FolderReader::read(const QString &directory, const QStringList &first)
{
    if (m_reading) {
        m_again = directory;
        m_againFirst = first;
        m_readAgain = true;
        return;
    }
    start(directory, first);
}

void FolderReader::start(const QString &directory, const QStringList &first)
{
    m_reading = true;
    m_pool.start([this, directory, first] {
        DirectoryScan scan(directory);
        const QStringList discovered = scan.discoveredPrefixes();
        const QStringList order = first.isEmpty() ? discovered : first;
        qsizetype done = 0;
        // The last part goes with the whole listing.
        for (qsizetype part = 1; done + part < order.size(); done += part, part *= 2)
            post(directory, {scan.groupsOf(order.mid(done, part)), discovered, false});
        post(directory, {scan.allGroups(), discovered, true});
    });
}

void FolderReader::post(const QString &directory, FolderListing listing)
{
    QMetaObject::invokeMethod(
        this,
        [this, directory, listing = std::move(listing)] {
            if (!listing.complete) {
                emit listed(directory, listing);
                return;
            }
            m_reading = false;
            emit listed(directory, listing);
            // The folder changed while it was read: read it once more.
            if (m_readAgain && !m_reading) {
                m_readAgain = false;
                start(m_again, m_againFirst);
            }
        },
        Qt::QueuedConnection);
}

} // namespace stormtap::viewer
