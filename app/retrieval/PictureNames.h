#pragma once

#include <QString>
#include <QtGlobal>

namespace stormtap {

// The names of an entry's pictures, both ways: the fetch makes them, the
// viewer finds an entry's pictures by them. Time-stamp names are
// prefix_HHMM.gif, sequential names prefix1.gif ... prefix9.gif.

// Every picture name ends so; letter case counts.
inline const QString PictureSuffix = QStringLiteral(".gif");
// An entry's names start with at most this many characters of its image path.
constexpr int PrefixLength = 7;
// The sequential names run from 1 to this; past it the newest stays the last.
constexpr int LastSequentialNumber = 9;
// The hour and minute of a time-stamp name, always 4 digits.
constexpr int TimeStampLength = 4;

// The base of an entry's file names: the first 7 characters of its image path,
// or of a full address's file name (fullAddressPrefix).
QString filePrefix(const QString &imagePath);

// prefix + "_" + hour + minute + ".gif", the time taken from a Last-Modified
// value (timeFromLastModified); empty when the value holds no time.
QString timeStampName(const QString &prefix, const QString &lastModified);

// prefix + number + ".gif"; the number is 9 once the sequence is past 9.
QString sequentialName(const QString &prefix, qint16 sequenceNumber);

// The number of a sequential name (prefix + 1..9 + ".gif"), or 0 when the name
// is not one of the prefix's sequential files.
int sequentialNumber(const QString &prefix, const QString &name);

// True for prefix + "_" + 4 characters of hour and minute + ".gif".
bool isTimeStampName(const QString &prefix, const QString &name);

// True for either kind of name of the prefix.
bool isEntryFileName(const QString &prefix, const QString &name);

} // namespace stormtap
