#include "ReplyJudge.h"

#include "config/ImageDirectory.h"
#include "pictures/LastModifiedTime.h"
#include "pictures/WholePicture.h"
#include "state/Counters.h"
#include "store/ArchiveFiles.h"
#include "store/ImageFiles.h"
#include "store/PictureBytes.h"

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

    const Settings &settings = state.settings;
    const QString prefix = filePrefix(entry.ImagePath);
    Judgement judgement;
    judgement.newImage = true;
    judgement.directory = imageDirectoryPath(settings.ImageDirectory, state.ProgramDirectory);
    if (judgement.directory.isEmpty())
        return refused(FetchOutcome{FetchOutcome::NoImageDirectory}, true);
    judgement.name = buildImageFileName(settings.NamingMode, prefix, entry.SequenceNumber, lastModified,
                                        pictureExtension(picture.format));
    judgement.archive = settings.NamingMode == ArchiveNaming;
    if (judgement.name.isEmpty())
        return refused(FetchOutcome{FetchOutcome::NoTimeInLastModified}, true);
    judgement.imageData = start == 0 ? body : body.mid(start);
    // The archive holds this very picture: a repeat, with no alert for it.
    if (judgement.archive) {
        const QString held = archivedCopyOf(judgement.directory, judgement.name, judgement.imageData);
        if (!held.isEmpty()) {
            judgement.newImage = false;
            judgement.imageData.clear();
            judgement.outcome = FetchOutcome{FetchOutcome::NotModified, 0, 0, held};
            return judgement;
        }
    }
    // The picture the entry's last slot holds already (stored just before a
    // kill, say, that its record did not see): not stored a second time.
    if (isSequentialNaming(settings.NamingMode) && entry.SequenceNumber > 1) {
        const QString previous =
            sequentialName(prefix, qint16(entry.SequenceNumber - 1), pictureExtension(picture.format));
        if (holdsPictureBytes(judgement.directory + previous, judgement.imageData)) {
            judgement.newImage = false;
            judgement.imageData.clear();
            judgement.outcome = FetchOutcome{FetchOutcome::NotModified, 0, 0, previous};
            return judgement;
        }
    }
    judgement.outcome = FetchOutcome{FetchOutcome::Stored};
    judgement.rotate = rotatesFirst(settings.NamingMode, entry.SequenceNumber);
    judgement.storedLine = prefix + QStringLiteral(" ... ") + lastModified + QStringLiteral(" -  #") +
                           QString::number(entry.SequenceNumber);
    return judgement;
}

FetchOutcome storeJudgedPicture(SelectionEntry &entry, const Judgement &judgement, const QString &lastModified,
                                PictureSync *later)
{
    const QDateTime modified = dateTimeFromLastModified(lastModified);
    if (judgement.archive) {
        const ArchiveStore store =
            storeArchivePicture(judgement.directory, judgement.name, judgement.imageData, modified, later);
        if (!store.ok())
            return FetchOutcome{FetchOutcome::WriteFailed, 0, 0, store.problem};
        if (store.repeat) { // it came in while this one waited
            noteRepeat(entry, lastModified);
            return FetchOutcome{FetchOutcome::NotModified, 0, 0, store.name};
        }
    } else {
        // The older files rotate only once the new picture is safely written.
        QString problem = storeImageFile(judgement.directory, judgement.name, filePrefix(entry.ImagePath),
                                         judgement.rotate, judgement.imageData, modified, later);
        if (problem.isEmpty())
            problem = removeOtherFormatTwin(judgement.directory, judgement.name);
        if (!problem.isEmpty())
            return FetchOutcome{FetchOutcome::WriteFailed, 0, 0, problem};
    }
    // Only a stored picture counts as fetched: a reply that stores nothing leaves
    // LastModified as it was, so the next round asks for the picture in full again.
    entry.LastModified = lastModified;
    entry.SequenceNumber = saturatingIncrement(entry.SequenceNumber); // past 32767 the newest stays file 9
    return FetchOutcome{FetchOutcome::Stored};
}

void noteRepeat(SelectionEntry &entry, const QString &lastModified) { entry.LastModified = lastModified; }

QString lineAfterStore(const SelectionEntry &entry, const Judgement &judgement, const FetchOutcome &outcome)
{
    if (outcome.kind == FetchOutcome::NotModified)
        return repeatLine(entry) + QStringLiteral(" (the same picture as ") + outcome.detail + QLatin1Char(')');
    return judgement.storedLine;
}

QString failedLine(const SelectionEntry &entry, const FetchOutcome &outcome)
{
    return filePrefix(entry.ImagePath) + QStringLiteral(" -- Failed ") + failureText(outcome);
}

QString repeatLine(const SelectionEntry &entry)
{
    return filePrefix(entry.ImagePath) + QStringLiteral(" -- Repeat ") + entry.LastModified.right(12) +
           QStringLiteral(" #") + QString::number(entry.SequenceNumber - 1);
}

} // namespace stormtap
