#include "IdleMemory.h"

#include <QByteArray>
#include <QFile>

#include <sys/mman.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace stormtap {

namespace {

// Mappings of files that are never written: code ("r-x") and constant data
// ("r--"). Code pages are dropped from this process even where another process
// shares them: they are only ever read, and come back from the page cache. The
// constant data may hold relocated pointers (private copies), so it is only
// offered to the kernel to reclaim, which keeps whatever it cannot page out.
void dropFileMappings()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // "start-end perms offset dev inode path"
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Files on disk only: not memory files (a regular expression's compiled
        // code), devices or files replaced since.
        if (fields.size() != 6 || !fields[5].startsWith('/') || fields[5].startsWith("/memfd:") ||
            fields[5].startsWith("/dev/") || fields[1].size() < 4 || fields[1][0] != 'r' || fields[1][1] != '-')
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        bool startOk = false, endOk = false;
        const quintptr start = range.value(0).toULongLong(&startOk, 16);
        const quintptr end = range.value(1).toULongLong(&endOk, 16);
        if (!startOk || !endOk || end <= start)
            continue;
        void *address = reinterpret_cast<void *>(start);
        if (fields[1][2] == 'x')
            madvise(address, end - start, MADV_DONTNEED);
#ifdef MADV_PAGEOUT
        else
            madvise(address, end - start, MADV_PAGEOUT); // a no-op where the kernel has no such advice
#endif
    }
}

} // namespace

void releaseIdleMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    dropFileMappings();
}

} // namespace stormtap
