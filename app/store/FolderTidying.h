#pragma once

#include "state/State.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace stormtap {

// What a round's start tidies in the image directory. Listing the whole folder
// (removeLeftoverTemporaryFiles) finds every writer's leftovers, but costs
// tens of milliseconds in a folder of 100,000 files; so it is done as a run
// begins, when the directory changes, and then once an hour. What a process
// killed mid-store leaves is thus tidied by the next run of any process that
// stores there, and within the hour by a run that is going on. Between
// listings each round still finishes the interrupted rotations of its own
// entries' prefixes (a look for two names each), so their files are whole
// before the round even when an entry has no new picture; and every store
// finishes its own prefix first (storeImageFile), so nothing is ever lost or
// stored twice by waiting.
class FolderTidying {
public:
    static constexpr qint64 ListingPeriodMs = 3600 * 1000;

    // Before a round, at `monotonicMs` on the run's clock, in `directory`
    // (ending with the separator) for the entries of `state`.
    void beforeRound(const QString &directory, const State &state, qint64 monotonicMs);
    // The next round lists the whole folder again: a new run.
    void forget() { m_listed.clear(); }

private:
    QString m_listed; // the directory last listed whole
    qint64 m_listedAtMs = 0;
};

// The file prefixes of the fetch list's entries whose paths are safe, each once.
QStringList entryPrefixes(const State &state);

} // namespace stormtap
