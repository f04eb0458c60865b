#pragma once

#include "StoreResult.h"
#include "pictures/PictureNames.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace stormtap {

class PictureSync;

// The archive's store ("Date and time" naming): a picture never replaces a
// file. Under its name (archiveName) a file with the same bytes means the
// picture is held already; a file with other bytes sends it on to the name's
// numbered forms (-2, -3, ...) until one is free or holds the same bytes.

// The most names one date and time can take: past them a picture is refused
// rather than searched for without end.
constexpr int MostArchiveNumbers = 99;

// One of a prefix's archive pictures, read from its name.
struct ArchivePicture {
    QString name;
    ArchiveNameReading reading;
    bool png = false;

    // Pictures of one second were stored in the order of their numbers; a GIF
    // and a PNG of one time and number tie, and the PNG counts as the newer so
    // that the same one stays the newest at every run.
    bool isNewerThan(const ArchivePicture &other) const
    {
        if (reading.time != other.reading.time)
            return reading.time > other.reading.time;
        if (reading.number != other.reading.number)
            return reading.number > other.reading.number;
        return png && !other.png;
    }
};

// The newest of the prefix's archive pictures in `directory` (ending with the
// separator), or an empty text when it holds none. It reads the folder: a run
// asks once per entry, and then remembers what it stores.
QString newestArchivePicture(const QString &directory, const QString &prefix);

// The name under which `directory` holds these very bytes already (`name` or one
// of its numbered forms, taken in order), or an empty text: a repeat is known
// before anything is written.
QString archivedCopyOf(const QString &directory, const QString &name, const QByteArray &bytes);

// Stores `bytes` in `directory` (ending with the separator) under `name` or the
// first free numbered form of it, never replacing a file, even one that appears
// while it is written. A valid `modified` becomes the file's modification time.
// Given `later`, nothing is synced here: the picture joins that batch's flush.
StoreResult storeArchivePicture(const QString &directory, const QString &name, const QByteArray &bytes,
                                const QDateTime &modified, PictureSync *later = nullptr);

} // namespace stormtap
