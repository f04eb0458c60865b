#include "ReplyJudge.h"

#include "config/ImageDirectory.h"
#include "pictures/FilePrefix.h"
#include "pictures/LastModifiedTime.h"
#include "pictures/WholePicture.h"
#include "state/Counters.h"
#include "store/PictureStore.h"

namespace stormtap {

namespace {

// A reply without a picture that is stored; one that holds a GIF89a or PNG
// picture says so, since the formats setting would store it.
FetchOutcome notAnImage(const QByteArray &body)
{
    switch (otherFormatIn(body)) {
    case PictureFormat::Gif89: return FetchOutcome{FetchOutcome::NotAnImage, 0, 0, QStringLiteral("GIF89a")};
    case PictureFormat::Png: return FetchOutcome{FetchOutcome::NotAnImage, 0, 0, QStringLiteral("PNG")};
    case PictureFormat::Gif87:
    case PictureFormat::None: break;
    }
    return FetchOutcome{FetchOutcome::NotAnImage};
}

Judgement refused(const FetchOutcome &outcome, bool newImage = false)
{
    Judgement judgement;
    judgement.outcome = outcome;
    judgement.newImage = newImage;
    return judgement;
}

} // namespace

Judgement judgeReply(const State &state, const SelectionEntry &entry, const QByteArray &body,
                     const QString &lastModified)
{
    if (body.size() <= 1000)
        return refused(FetchOutcome{FetchOutcome::TooShort, 0, body.size()});
    const PictureStart picture = findPicture(body, state.more.AcceptMoreFormats);
    if (picture.found() && !isWholePicture(body, picture.offset, picture.format))
        return refused(FetchOutcome{FetchOutcome::Incomplete});
    // From here on the reply is taken for a new image, whatever follows.
    if (!picture.found())
        return refused(notAnImage(body), true);
    const qsizetype start = picture.offset;

    const PictureStore &store = pictureStore(namingOf(state.settings.NamingMode));
    Judgement judgement;
    judgement.newImage = true;
    judgement.picture.directory = imageDirectoryPath(state.settings.ImageDirectory, state.ProgramDirectory);
    if (judgement.picture.directory.isEmpty())
        return refused(FetchOutcome{FetchOutcome::NoImageDirectory}, true);
    judgement.picture.prefix = filePrefix(entry.ImagePath);
    judgement.picture.sequenceNumber = entry.SequenceNumber;
    judgement.picture.name =
        store.newName(judgement.picture.prefix, entry.SequenceNumber, lastModified, pictureExtension(picture.format));
    if (judgement.picture.name.isEmpty())
        return refused(FetchOutcome{FetchOutcome::NoTimeInLastModified}, true);
    judgement.picture.bytes = start == 0 ? body : body.mid(start);
    judgement.picture.newest = entry.NewestPicture;
    judgement.picture.modified = dateTimeFromLastModified(lastModified);
    // The collection holds this very picture already: a repeat, with no alert
    // for it (in the archive, or in the sequence's last slot after a kill that
    // the entry's record did not see).
    const QString held = store.heldAlready(judgement.picture);
    if (!held.isEmpty()) {
        judgement.newImage = false;
        judgement.picture.bytes.clear();
        judgement.outcome = FetchOutcome{FetchOutcome::NotModified, 0, 0, held};
        return judgement;
    }
    judgement.outcome = FetchOutcome{FetchOutcome::Stored};
    judgement.store = &store;
    return judgement;
}

FetchOutcome storeJudgedPicture(SelectionEntry &entry, const Judgement &judgement, const QString &lastModified,
                                PictureSync *later)
{
    const StoreResult stored = judgement.store->store(judgement.picture, later);
    if (!stored.ok())
        return FetchOutcome{FetchOutcome::WriteFailed, 0, 0, stored.problem};
    if (stored.repeat) { // it came in while this one waited
        noteRepeat(entry, lastModified, stored.name);
        return FetchOutcome{FetchOutcome::NotModified, 0, 0, stored.name};
    }
    // Only a stored picture counts as fetched: a reply that stores nothing leaves
    // LastModified as it was, so the next round asks for the picture in full again.
    entry.LastModified = lastModified;
    entry.NewestPicture = stored.name;
    entry.SequenceNumber = saturatingIncrement(entry.SequenceNumber); // past 32767 the newest stays file 9
    return FetchOutcome{FetchOutcome::Stored};
}

void noteRepeat(SelectionEntry &entry, const QString &lastModified, const QString &held)
{
    entry.LastModified = lastModified;
    entry.NewestPicture = held;
}

} // namespace stormtap
