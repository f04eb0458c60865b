#include "EntryFiles.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace stormtap::viewer {

namespace {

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

// The reading of an archive name (PREFIX_YYYYMMDD_HHMMSS[-N].gif or .png), or none.
NameReading archiveReading(const QString &name)
{
    const ArchiveNameReading archive = readArchiveName(name);
    if (!archive.ok())
        return {};
    return {archive.prefix, archive.time, archive.number > 1 ? archive.number : 0};
}

// Every prefix whose rules the name follows: the archive reading first, then
// the time-stamp reading, as the time text ends in a digit. A name can follow
// several (KE_0812 is a time stamp of KE and file 2 of KE_081). A PNG
// name follows the rules of the GIF name it stands beside. Only prefixes an
// entry can have are read (no longer than PrefixLength): a folder of 15,000
// time-stamped pictures would otherwise make a group for every ten of them.
std::vector<NameReading> readingsOfName(const QString &name)
{
    std::vector<NameReading> readings;
    NameReading archive = archiveReading(name);
    if (!archive.prefix.isEmpty())
        readings.push_back(std::move(archive));
    // Both extensions are as long; a picture name ends in one of them.
    const qsizetype stem = name.size() - PictureSuffix.size();
    const auto gifName = [&] { return name.endsWith(PngSuffix) ? otherExtensionName(name) : name; };
    const auto possible = [](qsizetype prefixLength) { return prefixLength >= 1 && prefixLength <= PrefixLength; };
    // A look at the one character that tells comes first: most names follow one
    // rule, and a prefix is made only for the rules a name may follow.
    const qsizetype length = stem - TimeStampLength - 1;
    if (possible(length) && name.at(length) == QLatin1Char('_')) {
        QString prefix = name.left(length);
        if (isTimeStampName(prefix, gifName()))
            readings.push_back({std::move(prefix), {}});
    }
    const QChar last = stem >= 2 ? name.at(stem - 1) : QChar();
    if (possible(stem - 1) && sequentialDigit(last) > 0) {
        QString prefix = name.left(stem - 1);
        if (sequentialNumber(prefix, gifName()) > 0)
            readings.push_back({std::move(prefix), {}});
    }
    return readings;
}

// The files of one prefix, oldest first.
std::vector<ImageFile> sortedFiles(std::vector<OrderedFile> &files)
{
    std::sort(files.begin(), files.end());
    std::vector<ImageFile> sorted;
    sorted.reserve(files.size());
    for (OrderedFile &file : files)
        sorted.push_back(std::move(file.file));
    return sorted;
}

// The directory as picture paths begin: with its separator.
QString basePath(const QString &directory)
{
    QString base = QDir(directory).path();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

bool isPictureName(const QString &name)
{
    // Hidden files stay out, as a file manager leaves them out.
    return !name.startsWith(QLatin1Char('.')) && hasPictureSuffix(name);
}

} // namespace

DirectoryListing listImageDirectory(const QString &directory) { return DirectoryScan(directory).listing(); }

FilesByPrefix groupByPrefix(const DirectoryListing &listing) { return DirectoryScan(listing).allGroups(); }

QStringList discoverPrefixes(const DirectoryListing &listing) { return DirectoryScan(listing).discoveredPrefixes(); }

DirectoryScan::DirectoryScan(const QString &directory) : m_directory(directory)
{
    if (directory.isEmpty())
        return;
    m_base = basePath(directory);
    DIR *dir = ::opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return;
    // Kept open: each file is looked at relative to it, without a path lookup.
    m_descriptor = ::fcntl(::dirfd(dir), F_DUPFD_CLOEXEC, 0);
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR)
            continue;
        Name name;
        name.encoded = QByteArray(entry->d_name);
        name.name = QFile::decodeName(name.encoded);
        if (!isPictureName(name.name))
            continue;
        // A plain file needs no look to be counted; a link or an unknown kind does.
        if (entry->d_type != DT_REG)
            lookAt(name);
        if (!name.looked || name.regular)
            addName(std::move(name));
    }
    ::closedir(dir);
}

DirectoryScan::DirectoryScan(const DirectoryListing &listing)
    : m_directory(listing.directory), m_base(basePath(listing.directory))
{
    for (const ListedFile &file : listing.files)
        addName({file.name, {}, {}, true, true, file.writtenMs, file.size});
}

DirectoryScan::~DirectoryScan()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void DirectoryScan::addName(Name name)
{
    name.readings = readingsOfName(name.name);
    const int index = int(m_names.size());
    for (const NameReading &reading : name.readings)
        m_namesOfPrefix[reading.prefix].push_back(index);
    m_names.push_back(std::move(name));
}

void DirectoryScan::lookAt(Name &name)
{
    if (name.looked)
        return;
    name.looked = true;
    struct stat status {};
    // Links are followed: a link to a picture is the picture.
    if (m_descriptor < 0 || ::fstatat(m_descriptor, name.encoded.constData(), &status, 0) != 0 ||
        !S_ISREG(status.st_mode))
        return;
    name.regular = true;
    name.writtenMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    name.size = qint64(status.st_size);
}

QStringList DirectoryScan::discoveredPrefixes() const
{
    QStringList prefixes;
    // Every reading is of a prefix an entry can have (readingsOfName): the first stands for the name.
    for (const Name &name : m_names) {
        if (!name.readings.empty())
            prefixes.append(name.readings.front().prefix);
    }
    prefixes.removeDuplicates();
    prefixes.sort();
    return prefixes;
}

const std::vector<ImageFile> &DirectoryScan::group(const QString &prefix)
{
    const auto known = m_groups.constFind(prefix);
    if (known != m_groups.constEnd())
        return known.value();
    std::vector<OrderedFile> files;
    static const std::vector<int> none;
    const auto named = m_namesOfPrefix.constFind(prefix);
    for (const int index : named != m_namesOfPrefix.cend() ? named.value() : none) {
        Name &name = m_names[size_t(index)];
        lookAt(name);
        if (!name.regular)
            continue; // gone since the directory was read, or no file
        QDateTime nameTime;
        int taken = 0;
        for (const NameReading &reading : name.readings) {
            if (reading.prefix == prefix) {
                nameTime = reading.nameTime;
                taken = reading.taken;
            }
        }
        ImageFile file{m_base + name.name, name.name, QDateTime::fromMSecsSinceEpoch(name.writtenMs, Qt::UTC),
                       name.size, nameTime};
        const qint64 timeMs = file.time().toMSecsSinceEpoch();
        files.push_back({timeMs, sequentialNumber(prefix, name.name), taken, std::move(file)});
    }
    return m_groups.insert(prefix, sortedFiles(files)).value();
}

FilesByPrefix DirectoryScan::groupsOf(const QStringList &prefixes)
{
    FilesByPrefix groups;
    for (const QString &prefix : prefixes) {
        const std::vector<ImageFile> &files = group(prefix);
        if (!files.empty())
            groups.insert(prefix, files);
    }
    return groups;
}

FilesByPrefix DirectoryScan::allGroups()
{
    FilesByPrefix groups;
    groups.reserve(m_namesOfPrefix.size());
    for (auto prefix = m_namesOfPrefix.cbegin(); prefix != m_namesOfPrefix.cend(); ++prefix) {
        const std::vector<ImageFile> &files = group(prefix.key());
        if (!files.empty())
            groups.insert(prefix.key(), files);
    }
    return groups;
}

DirectoryListing DirectoryScan::listing()
{
    DirectoryListing listing;
    listing.directory = m_directory;
    for (Name &name : m_names) {
        lookAt(name);
        if (name.regular)
            listing.files.push_back({name.name, name.writtenMs, name.size});
    }
    return listing;
}

} // namespace stormtap::viewer
