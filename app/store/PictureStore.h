#pragma once

#include "StoreResult.h"
#include "pictures/Naming.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace stormtap {

class PictureSync;

// A new picture of one entry, as every store is given it.
struct NewPicture {
    QString directory; // the image directory, ending with the separator
    QString prefix;    // the entry's file prefix (filePrefix)
    qint16 sequenceNumber = 1;
    QString name; // from newName()
    QByteArray bytes;
    QDateTime modified; // the file's time: the reply's Last-Modified, when valid
    QString newest;     // the file that holds the entry's newest picture, when this run knows it
};

// How the pictures of one naming are kept: one store per naming behind this
// face, so that the run asks the same three questions whatever the naming.
class PictureStore {
public:
    virtual ~PictureStore() = default;

    // The name for a new picture of `prefix`; empty when the naming needs a time
    // that Last-Modified does not hold.
    virtual QString newName(const QString &prefix, qint16 sequenceNumber, const QString &lastModified,
                            const QString &extension) const = 0;
    // The name of a file that holds these very bytes already, so that the
    // picture is not stored twice; empty when none does. Touches no file but
    // to read.
    virtual QString heldAlready(const NewPicture &picture) const = 0;
    // Writes the picture, every older file left as it was when it fails. Given
    // `later`, nothing is synced here: the picture joins that batch's flush.
    // No Qt object is involved: any thread may call it.
    virtual StoreResult store(const NewPicture &picture, PictureSync *later) const = 0;
};

// The store of a naming.
const PictureStore &pictureStore(Naming naming);

} // namespace stormtap
