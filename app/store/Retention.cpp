/*
 * Deletes archive pictures older than a retention window. pruneArchive groups a folder's names by
 * the prefix they parse under, keeps the newest of each group, and unlinks the rest older than the
 * cutoff. pruneEntriesArchive derives the prefixes and the window from State and reports which
 * prefixes lost pictures.
 */
#include "Retention.h"

#include "ArchiveFiles.h"
#include "pictures/Naming.h"
#include "pictures/PictureNames.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>

#include <unistd.h>

namespace stormtap {

QStringList pruneArchive(const QString &directory, const QStringList &prefixes, int keepDays, const QDateTime &nowUtc)
{
    if (keepDays <= 0 || prefixes.isEmpty() || directory.isEmpty())
        return {};
    // With keepDays 3, the cutoff is three days before nowUtc; a picture named exactly at the
    // cutoff is kept.
    const QDateTime oldestKept = nowUtc.addDays(-keepDays);
    // Hidden and System widen the listing to dot names and special files, so the parse below
    // decides what counts.
    const QStringList names =
        QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    // The prefixes are at most 7 characters and may begin one another (KENX and
    // KENXanb): a name belongs to the prefix with which it reads as an archive name.
    QHash<QString, QList<ArchivePicture>> byPrefix;
    for (const QString &name : names) {
        for (const QString &prefix : prefixes) {
            const ArchiveNameReading reading = readArchiveName(prefix, name);
            if (reading.ok()) {
                byPrefix[prefix].append(ArchivePicture{name, reading, pictureExtension(name) == PngSuffix});
                // The first prefix in the list under which the name reads wins; later prefixes are
                // not tried.
                break;
            }
        }
    }
    QStringList removed;
    for (auto it = byPrefix.cbegin(); it != byPrefix.cend(); ++it) {
        const QList<ArchivePicture> &pictures = it.value();
        qsizetype newest = 0;
        for (qsizetype i = 1; i < pictures.size(); ++i) {
            // isNewerThan is strict, so of two equal pictures the first listed stays.
            if (pictures[i].isNewerThan(pictures[newest]))
                newest = i;
        }
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            if (i == newest || pictures[i].reading.time >= oldestKept)
                continue;
            // unlink removes a link itself, never its target. A failure leaves the name out of the
            // result.
            if (::unlink(QFile::encodeName(directory + pictures[i].name).constData()) == 0)
                removed.append(pictures[i].name);
        }
    }
    // Sorted because QHash iteration order is not fixed.
    removed.sort();
    return removed;
}

PrunedArchive pruneEntriesArchive(const State &state, const QString &directory, const QDateTime &nowUtc)
{
    if (namingOf(state.settings.NamingMode) != Naming::DateTime || state.more.KeepDays <= 0)
        return {};
    QStringList prefixes;
    // Selections are indexed from 1 to EntryCount. An empty prefix is skipped, and a repeated one
    // is taken once, in list order.
    for (int i = 1; i <= state.EntryCount; ++i) {
        const QString prefix = filePrefix(state.Selections[i].ImagePath);
        if (!prefix.isEmpty() && !prefixes.contains(prefix))
            prefixes.append(prefix);
    }
    PrunedArchive pruned;
    pruned.removed = pruneArchive(directory, prefixes, state.more.KeepDays, nowUtc);
    pruned.oldestKept = nowUtc.addDays(-state.more.KeepDays);
    for (const QString &prefix : prefixes) {
        const auto ofPrefix = [&prefix](const QString &name) { return readArchiveName(prefix, name).ok(); };
        // A prefix is reported only when one of the removed names reads as its archive name.
        if (std::any_of(pruned.removed.cbegin(), pruned.removed.cend(), ofPrefix))
            pruned.prefixes.append(prefix);
    }
    return pruned;
}

} // namespace stormtap
