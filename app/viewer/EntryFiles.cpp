#include "EntryFiles.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

namespace stormtap::viewer {

namespace {

// Oldest first; ties (one second, on coarse file systems) by sequence number.
void sortByWriteTime(std::vector<ImageFile> &files, const QString &prefix)
{
    std::sort(files.begin(), files.end(), [&prefix](const ImageFile &a, const ImageFile &b) {
        if (a.written != b.written)
            return a.written < b.written;
        const int numberA = sequentialNumber(prefix, a.name);
        const int numberB = sequentialNumber(prefix, b.name);
        if (numberA != numberB)
            return numberA < numberB;
        return a.name < b.name;
    });
}

// Every prefix whose rules the name follows: the time-stamp reading first, as
// the time text ends in a digit. A name can follow both (KENX_0812 is a time
// stamp of KENX and file 2 of KENX_081).
QStringList prefixesOfName(const QString &name)
{
    QStringList prefixes;
    const qsizetype stem = name.size() - PictureSuffix.size();
    const qsizetype length = stem - TimeStampLength - 1;
    if (length >= 1 && isTimeStampName(name.left(length), name))
        prefixes.append(name.left(length));
    if (stem >= 2 && sequentialNumber(name.left(stem - 1), name) > 0)
        prefixes.append(name.left(stem - 1));
    return prefixes;
}

} // namespace

FilesByPrefix groupByPrefix(const QFileInfoList &listing)
{
    FilesByPrefix groups;
    for (const QFileInfo &info : listing) {
        const QString name = info.fileName();
        for (const QString &prefix : prefixesOfName(name))
            groups[prefix].push_back({info.filePath(), name, info.lastModified(), info.size()});
    }
    for (auto group = groups.begin(); group != groups.end(); ++group)
        sortByWriteTime(group.value(), group.key());
    return groups;
}

QFileInfoList listImageDirectory(const QString &directory)
{
    if (directory.isEmpty())
        return {};
    // Unsorted: the entries order their files by time themselves.
    QFileInfoList listing;
    QDirIterator files(directory, QDir::Files);
    while (files.hasNext()) {
        files.next();
        if (files.fileName().endsWith(PictureSuffix))
            listing.append(files.fileInfo());
    }
    return listing;
}

QStringList discoverPrefixes(const QFileInfoList &listing)
{
    QStringList prefixes;
    for (const QFileInfo &info : listing) {
        for (const QString &prefix : prefixesOfName(info.fileName())) {
            if (prefix.size() <= PrefixLength) {
                prefixes.append(prefix);
                break;
            }
        }
    }
    prefixes.removeDuplicates();
    prefixes.sort();
    return prefixes;
}

} // namespace stormtap::viewer
