/*
 * Decides at each round whether to list the whole image folder for leftover temporary files or
 * only to finish the interrupted rotations of the fetch list's prefixes, remembering which
 * directory was last listed and when.
 */
#include "FolderTidying.h"

#include "ImageFiles.h"
#include "SequentialRotation.h"
#include "TemporaryImageFiles.h"
#include "pictures/PictureNames.h"

namespace stormtap {

QStringList entryPrefixes(const State &state)
{
    QStringList prefixes;
    // Stops at EntryCount or the array's end, whichever comes first; slot 0 is unused.
    for (int i = 1; i <= state.EntryCount && i < int(state.Selections.size()); ++i) {
        const QString &path = state.Selections[i].ImagePath;
        if (!unsafePathReason(path).isEmpty())
            continue; // never a name outside the directory
        const QString prefix = filePrefix(path);
        if (!prefix.isEmpty() && !prefixes.contains(prefix))
            prefixes.append(prefix);
    }
    return prefixes;
}

void FolderTidying::beforeRound(const QString &directory, const State &state, qint64 monotonicMs)
{
    // Listed at 1,000 ms: a round at 3,601,000 ms lists again, one at 3,600,999 ms only finishes
    // rotations.
    if (directory != m_listed || monotonicMs - m_listedAtMs >= ListingPeriodMs) {
        removeLeftoverTemporaryFiles(directory);
        m_listed = directory;
        m_listedAtMs = monotonicMs;
        // A listing round skips the per-prefix step.
        return;
    }
    for (const QString &prefix : entryPrefixes(state))
        finishInterruptedRotation(directory, prefix);
}

} // namespace stormtap
