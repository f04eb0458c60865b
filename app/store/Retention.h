#pragma once

#include "state/State.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace stormtap {

// The archive's retention: with "Date and time" naming, a user may keep only
// the pictures of the last N days. Pruning runs once a round.

// Removes from `directory` (ending with the separator) the archive pictures of
// the given prefixes whose date and time (from their names) is more than
// `keepDays` days before `nowUtc`. Only names of the archive's own pattern with
// one of these prefixes are touched, never a link's target, and the newest
// picture of each prefix stays whatever its age: the latest time, and of that
// second the highest "-N" (then a PNG before a GIF). Nothing happens for
// `keepDays` 0 or less. Returns the names removed; what cannot be removed is left.
QStringList pruneArchive(const QString &directory, const QStringList &prefixes, int keepDays, const QDateTime &nowUtc);

// What a retrieval's cleanup removed: the pictures, the prefixes they were of
// (in the fetch list's order), and the oldest time that is kept.
struct PrunedArchive {
    QStringList removed;
    QStringList prefixes;
    QDateTime oldestKept; // UTC
};

// The same for a retrieval: in "Date and time" naming with a number of days
// to keep, the fetch list's prefixes in its image directory.
PrunedArchive pruneEntriesArchive(const State &state, const QString &directory, const QDateTime &nowUtc);

} // namespace stormtap
