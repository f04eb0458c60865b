#include "ReplyJudge.h"

#include "ImageFiles.h"
#include "WholePicture.h"
#include "config/ImageDirectory.h"
#include "state/Counters.h"

namespace stormtap {

namespace {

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
    const qsizetype start = storedSignatureStart(body);
    if (start >= 0 && !endsWithTrailer(body))
        return refused(FetchOutcome{FetchOutcome::Incomplete});
    // From here on the reply is taken for a new image, whatever follows.
    if (start < 0)
        return refused(FetchOutcome{FetchOutcome::NotAnImage}, true);

    const Settings &settings = state.settings;
    const QString prefix = filePrefix(entry.ImagePath);
    Judgement judgement;
    judgement.newImage = true;
    judgement.directory = imageDirectoryPath(settings.ImageDirectory, state.ProgramDirectory);
    if (judgement.directory.isEmpty())
        return refused(FetchOutcome{FetchOutcome::NoImageDirectory}, true);
    judgement.name = buildImageFileName(settings.NamingMode, prefix, entry.SequenceNumber, lastModified);
    if (judgement.name.isEmpty())
        return refused(FetchOutcome{FetchOutcome::NoTimeInLastModified}, true);
    judgement.outcome = FetchOutcome{FetchOutcome::Stored};
    judgement.imageData = start == 0 ? body : body.mid(start);
    judgement.rotate = rotatesFirst(settings.NamingMode, entry.SequenceNumber);
    judgement.storedLine =
        prefix + QStringLiteral(" ... ") + lastModified + QStringLiteral(" -  #") + QString::number(entry.SequenceNumber);
    return judgement;
}

FetchOutcome storeJudgedPicture(SelectionEntry &entry, const Judgement &judgement, const QString &lastModified,
                                PictureSync *later)
{
    // The older files rotate only once the new picture is safely written.
    const QString problem = storeImageFile(judgement.directory, judgement.name, filePrefix(entry.ImagePath),
                                           judgement.rotate, judgement.imageData, later);
    if (!problem.isEmpty())
        return FetchOutcome{FetchOutcome::WriteFailed, 0, 0, problem};
    // Only a stored picture counts as fetched: a reply that stores nothing leaves
    // LastModified as it was, so the next round asks for the picture in full again.
    entry.LastModified = lastModified;
    entry.SequenceNumber = saturatingIncrement(entry.SequenceNumber); // past 32767 the newest stays file 9
    return FetchOutcome{FetchOutcome::Stored};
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
