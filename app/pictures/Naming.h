#pragma once

#include <QtGlobal>

namespace stormtap {

// How an entry's pictures are named, and so how they are kept (see
// PictureNames.h for the names, store/PictureStore.h for the keeping).
enum class Naming {
    TimeStamp,  // prefix_HHMM.gif: one picture per minute of the day, overwritten a day later
    Sequential, // prefix1.gif ... prefix9.gif: the newest nine, rotated
    DateTime,   // prefix_YYYYMMDD_HHMMSS.gif: an archive, never overwritten
};

// The naming of GLAVEN.CFG's NamingMode number: 0 time stamp, 2 date and time,
// any other number sequential (so a hand-edited file's 7 is sequential, and
// stays 7 when the file is written again).
Naming namingOf(quint8 namingMode);

// The number GLAVEN.CFG holds for a naming chosen on the Setup page.
quint8 namingNumber(Naming naming);

} // namespace stormtap
