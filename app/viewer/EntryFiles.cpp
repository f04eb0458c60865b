#include "EntryFiles.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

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

// A file of a group with what orders it: the picture's time, then (ties of one
// second, on coarse file systems) its sequence number, then the number of a
// taken archive name, then its name. Worked out once, not at each comparison.
struct OrderedFile {
    qint64 timeMs = 0;
    int number = 0;
    int taken = 0;
    ImageFile file;

    bool operator<(const OrderedFile &other) const
    {
        if (timeMs != other.timeMs)
            return timeMs < other.timeMs;
        if (number != other.number)
            return number < other.number;
        if (taken != other.taken)
            return taken < other.taken;
        return file.name < other.file.name;
    }
};

// A prefix a name follows the rules of, with the time an archive name carries.
struct NameReading {
    QString prefix;
    QDateTime nameTime; // valid for an archive name only
};

// The reading of an archive name (PREFIX_YYYYMMDD_HHMMSS[-N].gif or .png), or none.
NameReading archiveReading(const QString &name)
{
    constexpr int StampLength = 15; // YYYYMMDD_HHMMSS
    // The stamp ends before the extension, or before the "-N" of a taken name.
    const qsizetype extension = name.size() - PictureSuffix.size();
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    for (const qsizetype end : {extension, dash}) {
        const qsizetype length = end - StampLength - 1;
        if (end > extension || length < 1 || name.at(length) != QLatin1Char('_'))
            continue;
        const QString prefix = name.left(length);
        const QDateTime time = archiveNameDateTime(prefix, name);
        if (time.isValid())
            return {prefix, time};
    }
    return {};
}

// Every prefix whose rules the name follows: the archive reading first, then
// the time-stamp reading, as the time text ends in a digit. A name can follow
// several (KENX_0812 is a time stamp of KENX and file 2 of KENX_081). A PNG
// name follows the rules of the GIF name it stands beside.
std::vector<NameReading> readingsOfName(const QString &name)
{
    std::vector<NameReading> readings;
    NameReading archive = archiveReading(name);
    if (!archive.prefix.isEmpty())
        readings.push_back(std::move(archive));
    QString gifName = name;
    if (gifName.endsWith(PngSuffix))
        gifName.replace(gifName.size() - PngSuffix.size(), PngSuffix.size(), PictureSuffix);
    const qsizetype stem = gifName.size() - PictureSuffix.size();
    const qsizetype length = stem - TimeStampLength - 1;
    if (length >= 1 && isTimeStampName(gifName.left(length), gifName))
        readings.push_back({gifName.left(length), {}});
    if (stem >= 2 && sequentialNumber(gifName.left(stem - 1), gifName) > 0)
        readings.push_back({gifName.left(stem - 1), {}});
    return readings;
}

bool endsWith(const char *name, size_t length, const char *suffix)
{
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::memcmp(name + length - suffixLength, suffix, suffixLength) == 0;
}

} // namespace

FilesByPrefix groupByPrefix(const DirectoryListing &listing)
{
    QString base = QDir(listing.directory).path();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QHash<QString, std::vector<OrderedFile>> ordered;
    for (const ListedFile &listed : listing.files) {
        const std::vector<NameReading> readings = readingsOfName(listed.name);
        if (readings.empty())
            continue;
        const QString path = base + listed.name;
        const QDateTime written = QDateTime::fromMSecsSinceEpoch(listed.writtenMs, Qt::UTC);
        for (const NameReading &reading : readings) {
            ImageFile file{path, listed.name, written, listed.size, reading.nameTime};
            const qint64 timeMs = file.time().toMSecsSinceEpoch();
            ordered[reading.prefix].push_back({timeMs, sequentialNumber(reading.prefix, listed.name),
                                               takenNumber(listed.name), std::move(file)});
        }
    }
    FilesByPrefix groups;
    groups.reserve(ordered.size());
    for (auto group = ordered.begin(); group != ordered.end(); ++group) {
        std::vector<OrderedFile> &files = group.value();
        std::sort(files.begin(), files.end());
        std::vector<ImageFile> &out = groups[group.key()];
        out.reserve(files.size());
        for (OrderedFile &file : files)
            out.push_back(std::move(file.file));
    }
    return groups;
}

DirectoryListing listImageDirectory(const QString &directory)
{
    DirectoryListing listing;
    if (directory.isEmpty())
        return listing;
    listing.directory = directory;
    // readdir() and a stat() relative to the open directory: the names and the
    // times of 15,000 pictures without a path lookup or a QFileInfo each.
    DIR *dir = ::opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return listing;
    const int descriptor = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        const size_t length = std::strlen(name);
        // Hidden files stay out, as a file manager leaves them out.
        if (name[0] == '.' || entry->d_type == DT_DIR || !(endsWith(name, length, ".gif") || endsWith(name, length, ".png")))
            continue;
        struct stat status {};
        // Links are followed: a link to a picture is the picture.
        if (::fstatat(descriptor, name, &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        const qint64 ms = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        listing.files.push_back({QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length))), ms,
                                 qint64(status.st_size)});
    }
    ::closedir(dir);
    return listing;
}

QStringList discoverPrefixes(const DirectoryListing &listing)
{
    QStringList prefixes;
    for (const ListedFile &file : listing.files) {
        for (const NameReading &reading : readingsOfName(file.name)) {
            if (reading.prefix.size() <= PrefixLength) {
                prefixes.append(reading.prefix);
                break;
            }
        }
    }
    prefixes.removeDuplicates();
    prefixes.sort();
    return prefixes;
}

} // namespace stormtap::viewer
