#pragma once

#include "retrieval/PictureNames.h"

#include <QDateTime>
#include <QHash>
#include <QString>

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

} // namespace stormtap::viewer
