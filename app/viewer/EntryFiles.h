#pragma once

#include "pictures/PictureNames.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <deque>
#include <vector>

namespace stormtap::viewer {

// One picture of an entry as it lies in the image directory.
struct ImageFile {
    QString path;
    QString name;
    QDateTime written; // the file's time of last change: the picture's Last-Modified when Stormtap stored it
    qint64 size = 0;
    QDateTime nameTime; // the time in an archive name (UTC), else none

    // The picture's time: the one its name carries, else its file's.
    const QDateTime &time() const { return nameTime.isValid() ? nameTime : written; }

    bool operator==(const ImageFile &other) const
    {
        return path == other.path && written == other.written && size == other.size;
    }
    bool operator!=(const ImageFile &other) const { return !(*this == other); }
};

// A picture file as the directory lists it: its name, its time of last change
// (ms since the epoch, UTC) and its size.
struct ListedFile {
    QString name;
    qint64 writtenMs = 0;
    qint64 size = 0;
};

// The picture files of a directory, in the order the directory gives them.
struct DirectoryListing {
    QString directory;
    std::vector<ListedFile> files;

    bool isEmpty() const { return files.empty(); }
    qsizetype size() const { return qsizetype(files.size()); }
};

// The files of a listing under every prefix whose name rules they follow, oldest
// first in each group (by when they were written, ties broken by sequence number
// and name): one pass over the listing serves all entries.
using FilesByPrefix = QHash<QString, std::vector<ImageFile>>;
FilesByPrefix groupByPrefix(const DirectoryListing &listing);

// The regular files of a directory whose names end in .gif or .png (hidden ones
// left out), read once for all its entries.
DirectoryListing listImageDirectory(const QString &directory);

// The prefixes that the picture names of a listing suggest, sorted; for a folder
// shown without a fetch list that describes it.
QStringList discoverPrefixes(const DirectoryListing &listing);

// A prefix a picture name follows the rules of, with the time an archive name carries.
struct NameReading {
    QString prefix;
    QDateTime nameTime; // valid for an archive name only
    int taken = 0;      // the N of an archive name's "-N": stored after the name without; 0 without
};

// A directory's pictures read in two steps: every name at once, which is cheap,
// then the time and size of each file (a stat() each, most of a reading's cost)
// only when its prefix's files are asked for. So the entries shown first get
// their files long before 15,000 of them are looked at.
class DirectoryScan {
public:
    explicit DirectoryScan(const QString &directory);
    explicit DirectoryScan(const DirectoryListing &listing); // every file looked at already
    ~DirectoryScan();
    DirectoryScan(const DirectoryScan &) = delete;
    DirectoryScan &operator=(const DirectoryScan &) = delete;

    // As discoverPrefixes() gives them.
    QStringList discoveredPrefixes() const;
    // The files of these prefixes, as groupByPrefix() gives them; none for a prefix without.
    FilesByPrefix groupsOf(const QStringList &prefixes);
    // The files of every prefix: groupByPrefix() of the whole directory.
    FilesByPrefix allGroups();
    // Every picture file, each looked at: listImageDirectory().
    DirectoryListing listing();

private:
    struct Name {
        QString name;
        QByteArray encoded;
        std::vector<NameReading> readings;
        bool looked = false;  // its stat() is done
        bool regular = false; // a file (or a link to one) that is there
        qint64 writtenMs = 0;
        qint64 size = 0;
    };

    void addName(Name name);
    void lookAt(Name &name);
    const std::vector<ImageFile> &group(const QString &prefix);

    QString m_directory;
    int m_descriptor = -1;                            // the directory, open while names are looked at
    QString m_base;                                   // the directory with a trailing slash
    std::deque<Name> m_names;                         // grows without moving what it holds
    QHash<QString, std::vector<int>> m_namesOfPrefix; // indices into m_names
    FilesByPrefix m_groups;                           // the groups handed out so far
};

} // namespace stormtap::viewer
