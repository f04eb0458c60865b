#include "PictureStore.h"

#include "ArchiveFiles.h"
#include "ImageFiles.h"
#include "PictureBytes.h"
#include "pictures/PictureNames.h"

namespace stormtap {

namespace {

// A slot of the designed namings holds one picture, whatever its format: the
// other format's file of the name goes once the new one is in place.
StoreResult storeInSlot(const NewPicture &picture, bool rotate, PictureSync *later)
{
    StoreResult result;
    result.name = picture.name;
    result.problem =
        storeImageFile(picture.directory, picture.name, picture.prefix, rotate, picture.bytes, picture.modified, later);
    if (result.ok())
        result.problem = removeOtherFormatTwin(picture.directory, picture.name);
    return result;
}

class TimeStampStore final : public PictureStore {
public:
    QString newName(const QString &prefix, qint16, const QString &lastModified, const QString &extension) const override
    {
        return timeStampName(prefix, lastModified, extension);
    }
    QString heldAlready(const NewPicture &) const override { return QString(); }
    StoreResult store(const NewPicture &picture, PictureSync *later) const override
    {
        return storeInSlot(picture, false, later);
    }
};

class SequentialStore final : public PictureStore {
public:
    QString newName(const QString &prefix, qint16 sequenceNumber, const QString &,
                    const QString &extension) const override
    {
        return sequentialName(prefix, sequenceNumber, extension);
    }
    // The picture the entry's last slot holds already (stored just before a
    // kill, say, that its record did not see).
    QString heldAlready(const NewPicture &picture) const override
    {
        if (picture.sequenceNumber <= 1)
            return QString();
        const QString previous =
            sequentialName(picture.prefix, qint16(picture.sequenceNumber - 1), pictureExtension(picture.name));
        return holdsPictureBytes(picture.directory + previous, picture.bytes) ? previous : QString();
    }
    // Past nine the older files move down first, once the new picture is
    // safely written.
    StoreResult store(const NewPicture &picture, PictureSync *later) const override
    {
        return storeInSlot(picture, picture.sequenceNumber > LastSequentialNumber, later);
    }
};

class DateTimeStore final : public PictureStore {
public:
    QString newName(const QString &prefix, qint16, const QString &lastModified, const QString &extension) const override
    {
        return archiveName(prefix, lastModified, extension);
    }
    // Under its own name, or as the entry's newest picture again: a server
    // that only touched the file's time sends the same picture under a new
    // Last-Modified, and an archive keeps one copy of it.
    QString heldAlready(const NewPicture &picture) const override
    {
        const QString held = archivedCopyOf(picture.directory, picture.name, picture.bytes);
        if (!held.isEmpty())
            return held;
        const QString newest =
            picture.newest.isEmpty() ? newestArchivePicture(picture.directory, picture.prefix) : picture.newest;
        if (newest.isEmpty() || newest == picture.name)
            return QString();
        return holdsPictureBytes(picture.directory + newest, picture.bytes) ? newest : QString();
    }
    StoreResult store(const NewPicture &picture, PictureSync *later) const override
    {
        return storeArchivePicture(picture.directory, picture.name, picture.bytes, picture.modified, later);
    }
};

} // namespace

const PictureStore &pictureStore(Naming naming)
{
    static const TimeStampStore timeStamp;
    static const SequentialStore sequential;
    static const DateTimeStore dateTime;
    switch (naming) {
    case Naming::TimeStamp: return timeStamp;
    case Naming::Sequential: return sequential;
    case Naming::DateTime: return dateTime;
    }
    return sequential;
}

} // namespace stormtap
