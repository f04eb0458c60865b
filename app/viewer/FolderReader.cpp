#include "FolderReader.h"

#include <QMetaObject>

#include <cerrno>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace stormtap::viewer {

namespace {

// Lowers the calling thread's priority (on Linux the nice value is the
// thread's own), so that the process's other threads go first.
void yieldToOtherThreads()
{
#ifdef __linux__
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, 0, qMin(19, nice + 10));
#endif
}

} // namespace

FolderReader::FolderReader(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<stormtap::viewer::FolderListing>();
    m_pool.setMaxThreadCount(1);
    // Each reading on a thread of its own, which ends with it: a reading may
    // lower its thread's priority, and the next one starts at the usual one.
    m_pool.setExpiryTimeout(0);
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
        bool yielded = false;
        // The last part goes with the whole listing.
        for (qsizetype part = 1; done + part < order.size(); done += part, part *= 2) {
            post(directory, {scan.groupsOf(order.mid(done, part)), discovered, false});
            const int inView = m_entriesInView.load();
            if (!yielded && inView >= 0 && done + part >= inView) {
                yieldToOtherThreads();
                yielded = true;
            }
        }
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
