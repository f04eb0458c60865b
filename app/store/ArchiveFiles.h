#pragma once

#include "StoreResult.h"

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
