#pragma once

#include "state/State.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace stormtap {

// Where an entry's numbered pictures (prefix1.gif ... prefix9.gif) stand, read
// from the folder: a record of the sequence number is only a cache of it, and
// one a kill leaves behind may lag the folder by the pictures stored after it
// was saved. Storing by such a record would overwrite them.
//
// The slot stored last is the one whose file changed last, as the system notes
// it (the status-change time, which no program sets, unlike the modification
// time a picture takes from its Last-Modified); on a tie, the higher number,
// since a sequence fills its slots upwards and a rotation renames file 9 last.

// The sequence number the prefix's next picture takes: after the slot stored
// last, or, once file 9 was, `remembered` when that is past 9 already (the
// count goes on) else 10 (the next picture rotates). `start` when the folder
// holds none of the prefix's slots. A rotation a kill cut short is finished first.
qint16 nextSequenceNumber(const QString &directory, const QString &prefix, qint16 remembered, qint16 start);

// Sets every entry's SequenceNumber from the folder (nextSequenceNumber) under
// sequential naming; the entries (indices) whose number changed.
QList<qint16> followSequencesInFolder(State &state, const QString &directory, qint16 start);

} // namespace stormtap
