#pragma once

#include <QString>

namespace stormtap {

// The rotation of sequential names (prefix1.gif ... prefix9.gif), made so that a
// process killed at any point of it leaves what the next store of the prefix
// finishes: no picture lost but the one in flight, no hole, none stored twice.
//
// A picture that is to become file 9 first gets a name of its own beside the
// files, the pending name, once its bytes are on the disk; then the older files
// move down; then the pending picture becomes file 9. The pending name is thus
// the mark of a rotation under way, and the files say how far it came: it
// deletes file 1 first and then empties each slot it moves from, in order, so
// the highest empty slot is the last step done.

// ".stormtap-" + prefix + ".next" (".next.png" for a PNG picture): hidden, and
// no picture name of any prefix.
QString pendingPictureName(const QString &prefix, const QString &extension);

// The prefix of a pending name, or an empty text when `name` is none.
QString prefixOfPendingPicture(const QString &name);

// Deletes prefix1.gif and moves 2..9 down by one, skipping missing files; a
// symbolic link is moved as a link, and a .png of a number moves as its .gif
// does. Why a file that exists cannot be deleted or renamed; empty when all
// went well.
QString rotateSequentialFiles(const QString &directory, const QString &prefix);

// When the prefix has a pending picture that no live writer holds, ends the
// store it belongs to: the rest of the rotation, then the picture as file 9,
// then the directory synced. Why it could not; empty when done or nothing was
// pending.
QString finishInterruptedRotation(const QString &directory, const QString &prefix);

} // namespace stormtap
