#include "EntryFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>

namespace stormtap::viewer {

namespace {

const QString PngSuffix = QStringLiteral(".png");

// The "-N" of an archive name that was taken (0 without): it was stored after the one without.
int takenNumber(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'), dot);
    return dash < 0 ? 0 : name.mid(dash + 1, dot - dash - 1).toInt();
}

// Oldest first by the pictures' times; ties (one second, on coarse file
// systems) by sequence number, then by the number of a taken archive name.
void sortByTime(std::vector<ImageFile> &files, const QString &prefix)
{
    std::sort(files.begin(), files.end(), [&prefix](const ImageFile &a, const ImageFile &b) {
        if (a.time() != b.time())
            return a.time() < b.time();
        const int numberA = sequentialNumber(prefix, a.name);
        const int numberB = sequentialNumber(prefix, b.name);
        if (numberA != numberB)
            return numberA < numberB;
        const int takenA = takenNumber(a.name);
        const int takenB = takenNumber(b.name);
        if (takenA != takenB)
            return takenA < takenB;
        return a.name < b.name;
    });
}

// The prefix of an archive name (PREFIX_YYYYMMDD_HHMMSS[-N].gif or .png), or empty.
QString archivePrefix(const QString &name)
{
    constexpr int StampLength = 15; // YYYYMMDD_HHMMSS
    // The stamp ends before the extension, or before the "-N" of a taken name.
    const qsizetype extension = name.size() - PictureSuffix.size();
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    for (const qsizetype end : {extension, dash}) {
        const qsizetype length = end - StampLength - 1;
        if (end > extension || length < 1)
            continue;
        const QString prefix = name.left(length);
        if (archiveNameDateTime(prefix, name).isValid())
            return prefix;
    }
    return QString();
}

// Every prefix whose rules the name follows: the archive reading first, then
// the time-stamp reading, as the time text ends in a digit. A name can follow
// several (KENX_0812 is a time stamp of KENX and file 2 of KENX_081). A PNG
// name follows the rules of the GIF name it stands beside.
QStringList prefixesOfName(const QString &name)
{
    QStringList prefixes;
    const QString archive = archivePrefix(name);
    if (!archive.isEmpty())
        prefixes.append(archive);
    QString gifName = name;
    if (gifName.endsWith(PngSuffix))
        gifName.replace(gifName.size() - PngSuffix.size(), PngSuffix.size(), PictureSuffix);
    const qsizetype stem = gifName.size() - PictureSuffix.size();
    const qsizetype length = stem - TimeStampLength - 1;
    if (length >= 1 && isTimeStampName(gifName.left(length), gifName))
        prefixes.append(gifName.left(length));
    if (stem >= 2 && sequentialNumber(gifName.left(stem - 1), gifName) > 0)
        prefixes.append(gifName.left(stem - 1));
    return prefixes;
}

struct Stamp {
    QDateTime written;
    qint64 size = 0;
};

// A file's time of last change, in UTC, and its size, from one stat(): a
// local QDateTime is converted at every comparison, and reading 15,000
// pictures through QFileInfo cost most of a listing's time.
Stamp stampOf(const QFileInfo &info)
{
    struct stat status {};
    if (::stat(QFile::encodeName(info.filePath()).constData(), &status) != 0)
        return {info.lastModified().toUTC(), info.size()};
    const qint64 ms = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return {QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), qint64(status.st_size)};
}

} // namespace

FilesByPrefix groupByPrefix(const QFileInfoList &listing)
{
    FilesByPrefix groups;
    for (const QFileInfo &info : listing) {
        const QString name = info.fileName();
        const QStringList prefixes = prefixesOfName(name);
        if (prefixes.isEmpty())
            continue;
        const Stamp stamp = stampOf(info);
        for (const QString &prefix : prefixes) {
            groups[prefix].push_back(
                {info.filePath(), name, stamp.written, stamp.size, archiveNameDateTime(prefix, name)});
        }
    }
    for (auto group = groups.begin(); group != groups.end(); ++group)
        sortByTime(group.value(), group.key());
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
        if (files.fileName().endsWith(PictureSuffix) || files.fileName().endsWith(PngSuffix))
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
