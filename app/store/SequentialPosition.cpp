/*
 * Reads each entry's sequence position from the folder by finding the numbered slot changed last,
 * after finishing any rotation that was cut short. followSequencesInFolder applies this to every
 * entry of the State.
 */
#include "SequentialPosition.h"

#include "ImageFiles.h"
#include "SequentialRotation.h"
#include "pictures/Naming.h"
#include "pictures/PictureNames.h"

#include <QFile>

#include <sys/stat.h>

namespace stormtap {

namespace {

bool laterChange(const struct timespec &a, const struct timespec &b)
{
    // Strictly later: seconds decide first, then nanoseconds.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

qint16 nextSequenceNumber(const QString &directory, const QString &prefix, qint16 remembered, qint16 start)
{
    finishInterruptedRotation(directory, prefix);
    int lastStored = 0;
    struct timespec lastChange {};
    for (int slot = 1; slot <= LastSequentialNumber; ++slot) {
        // Both suffixes of a slot are checked, the second after the first, so on an equal time the
        // later-listed suffix is the one taken.
        for (const QString &extension : {PictureSuffix, PngSuffix}) {
            struct stat status {};
            const QString name = sequentialName(prefix, qint16(slot), extension);
            // lstat reads a link's own times, not its target's; a missing file is skipped.
            if (::lstat(QFile::encodeName(directory + name).constData(), &status) != 0)
                continue;
            // Ascending slots: an equal time goes to the higher one.
            if (lastStored == 0 || !laterChange(lastChange, status.st_ctim)) {
                lastStored = slot;
                lastChange = status.st_ctim;
            }
        }
    }
    if (lastStored == 0)
        return start;
    // With slot 3 changed last, the next picture takes 4.
    if (lastStored < LastSequentialNumber)
        return qint16(lastStored + 1);
    // With file 9 changed last, a remembered 14 gives 14, while a remembered 5 gives 10.
    return std::max<qint16>(remembered, LastSequentialNumber + 1);
}

QList<qint16> followSequencesInFolder(State &state, const QString &directory, qint16 start)
{
    if (namingOf(state.settings.NamingMode) != Naming::Sequential || directory.isEmpty())
        return {};
    QList<qint16> changed;
    for (qint16 i = 1; i <= state.EntryCount; ++i) {
        SelectionEntry &entry = state.Selections[i];
        // An entry with an unsafe path keeps its number and is not listed as changed.
        if (!unsafePathReason(entry.ImagePath).isEmpty())
            continue;
        const qint16 next = nextSequenceNumber(directory, filePrefix(entry.ImagePath), entry.SequenceNumber, start);
        if (next != entry.SequenceNumber)
            changed << i;
        entry.SequenceNumber = next;
    }
    return changed;
}

} // namespace stormtap
