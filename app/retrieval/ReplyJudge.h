#pragma once

#include "state/FetchOutcome.h"
#include "state/State.h"

#include <QByteArray>
#include <QString>

namespace stormtap {

class PictureSync;

// What the fetch makes of a reply, the same whether the entries are fetched one
// after the other (with the designed pauses) or side by side: which outcome a
// reply has, where a new picture goes, how it is stored and what the entry's
// status line says.

// A complete reply, judged: either the failure to show (nothing is stored), or
// a picture to store under `name` in `directory`.
struct Judgement {
    FetchOutcome outcome;  // Stored when there is a picture to store
    bool newImage = false; // taken for a new image: the alert is due
    QByteArray imageData;  // from "GIF87" (or, with the formats setting, GIF89a or PNG) to the end
    QString directory;
    QString name;
    bool rotate = false;
    bool archive = false; // "Date and time" naming: never overwrite, a repeat is not stored twice
    QString storedLine;   // the status line once stored
};
Judgement judgeReply(const State &state, const SelectionEntry &entry, const QByteArray &body,
                     const QString &lastModified);

// A reply whose picture is held already (an archive's repeat): the entry
// takes its Last-Modified, so that the next round asks whether it changed.
void noteRepeat(SelectionEntry &entry, const QString &lastModified);

// Writes the judged picture, with its Last-Modified as the file's time, and
// advances the entry; Stored, or why it failed. In the archive a picture held
// already is NotModified, the name that holds it in `detail`. Given `later`,
// the picture is made durable by that batch's flush.
FetchOutcome storeJudgedPicture(SelectionEntry &entry, const Judgement &judgement, const QString &lastModified,
                                PictureSync *later = nullptr);

// The entry's line once storeJudgedPicture did not fail: the stored line, or
// the repeat line for a picture the archive holds already.
QString lineAfterStore(const SelectionEntry &entry, const Judgement &judgement, const FetchOutcome &outcome);

// The status lines: a failure ("KENX -- Failed 404", the words from
// failureText), a repeat, a stored picture.
QString failedLine(const SelectionEntry &entry, const FetchOutcome &outcome);
QString repeatLine(const SelectionEntry &entry);

} // namespace stormtap
