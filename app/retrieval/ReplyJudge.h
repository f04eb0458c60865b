#pragma once

#include "state/FetchOutcome.h"
#include "state/State.h"
#include "store/PictureStore.h"

#include <QByteArray>
#include <QString>

namespace stormtap {

class PictureSync;

// What the fetch makes of a reply, the same whether the entries are fetched one
// after the other (with the designed pauses) or side by side: which outcome a
// reply has, where a new picture goes and how it is stored.

// A complete reply, judged: either the failure to show (nothing is stored), or
// a picture for the store of the settings' naming.
struct Judgement {
    FetchOutcome outcome;  // Stored when there is a picture to store
    bool newImage = false; // taken for a new image: the alert is due
    // Its bytes from "GIF87" (or, with the formats setting, GIF89a or PNG) to
    // the end, its name and where it goes.
    NewPicture picture;
    const PictureStore *store = nullptr;
};
Judgement judgeReply(const State &state, const SelectionEntry &entry, const QByteArray &body,
                     const QString &lastModified);

// A reply whose picture is held already (an archive's repeat) in the file
// `held`: the entry takes its Last-Modified, so that the next round asks
// whether it changed.
void noteRepeat(SelectionEntry &entry, const QString &lastModified, const QString &held);

// Writes the judged picture, with its Last-Modified as the file's time, and
// advances the entry; Stored, or why it failed. In the archive a picture held
// already is NotModified, the name that holds it in `detail`. Given `later`,
// the picture is made durable by that batch's flush.
FetchOutcome storeJudgedPicture(SelectionEntry &entry, const Judgement &judgement, const QString &lastModified,
                                PictureSync *later = nullptr);

} // namespace stormtap
