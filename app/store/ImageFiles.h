#pragma once

#include "PictureSync.h"
#include "SequentialRotation.h"
#include "pictures/PictureNames.h"
#include "state/State.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace stormtap {

// Writes the image files under their names (PictureNames.h); sequential
// names are rotated so that at most nine files per prefix take part.

// Why an entry cannot be fetched safely, checked before any request: "unsafe
// image path" (isSafeImagePath), "unsafe file name" (its prefix names its
// files); empty when it can.
QString unsafePathReason(const QString &imagePath);

// Removes the picture of the other format that holds the same slot as `name`
// (KENX3.png for KENX3.gif), so that a slot keeps one picture. Why it could not;
// empty when removed or absent.
QString removeOtherFormatTwin(const QString &directory, const QString &name);

// Stores a new picture as `directory` + `name`. The bytes go to a temporary file
// in the directory first, every write checked; only once they are safely there
// are the older files rotated (when `rotate`) and the picture moved into place.
// So a failed write (a full disk, a missing directory) leaves every file as it
// was, and a file of that name that is a symbolic link is replaced as a link,
// never written through. (What writers killed mid-write left there goes at the
// start of the next round: removeLeftoverTemporaryFiles.) A rotation a kill cut
// short is finished first (finishInterruptedRotation); a rotating picture equal
// to file 9 is already the newest and is not stored twice. The directory is
// synced after the rename, so the name survives a power cut; given `later`,
// neither is synced here: the picture joins that batch, made durable by its
// flush (the order of the renames alone keeps a kill safe). A valid `modified`
// becomes the file's modification time (set before the file takes its name),
// so that copies that keep times keep the pictures' order. No Qt object is
// involved: any thread may call it. Empty when stored, else "cannot write
// <name>: <system reason>" (or the rotation's reason).
QString storeImageFile(const QString &directory, const QString &name, const QString &prefix, bool rotate,
                       const QByteArray &bytes, const QDateTime &modified = QDateTime(), PictureSync *later = nullptr);

} // namespace stormtap
