#pragma once

#include "FilePrefix.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace stormtap {

// The names of an entry's pictures, both ways: the fetch makes them, the
// viewer finds an entry's pictures by them. Time-stamp names are
// prefix_HHMM.gif, sequential names prefix1.gif ... prefix9.gif, archive names
// prefix_YYYYMMDD_HHMMSS.gif; with the formats setting each may end in .png.

// Every picture name ends so; letter case counts.
inline const QString PictureSuffix = QStringLiteral(".gif");
// The sequential names run from 1 to this; past it the newest stays the last.
constexpr int LastSequentialNumber = 9;
// The hour and minute of a time-stamp name, always 4 digits.
constexpr int TimeStampLength = 4;
// The date and time of an archive name, YYYYMMDD_HHMMSS.
constexpr int ArchiveStampLength = 15;

// How the names of the fetch's own hidden files start (a picture being
// written, a rotation's pending picture): no picture name starts so.
constexpr char OwnHiddenNameStart[] = ".stormtap-";

// The extension of a PNG picture, stored with the formats setting; every
// naming mode and the rotation treat it as they treat ".gif".
inline const QString PngSuffix = QStringLiteral(".png");

// prefix + "_" + hour + minute + ".gif", the time taken from a Last-Modified
// value (timeFromLastModified); empty when the value holds no time.
QString timeStampName(const QString &prefix, const QString &lastModified, const QString &extension = PictureSuffix);

// prefix + number + ".gif"; the number is 9 once the sequence is past 9.
QString sequentialName(const QString &prefix, qint16 sequenceNumber, const QString &extension = PictureSuffix);

// The archive's names ("Date and time", NamingMode 2): prefix + "_" +
// YYYYMMDD_HHMMSS + ".gif", the date and time of a Last-Modified value in UTC,
// e.g. KOKX_20261213_010812.gif. Empty when the value holds no date and time.
QString archiveName(const QString &prefix, const QString &lastModified, const QString &extension = PictureSuffix);

// The name a different picture takes when `name` is taken: "-2", "-3", ...
// before the extension (KOKX_20261213_010812-2.gif). `number` 1 is the name itself.
QString numberedArchiveName(const QString &name, int number);

// One of the prefix's archive names read back: its UTC date and time, and the
// number numberedArchiveName gave it (1 without "-N"). Pictures of one second
// were stored in the order of their numbers. An archive name is prefix + "_" +
// YYYYMMDD + "_" + HHMMSS, then "-N" (N from 2 on) when that name was taken
// already, then ".gif" or ".png"; the time is invalid for any other name, and
// for a date or time that does not exist.
struct ArchiveNameReading {
    QDateTime time; // invalid: not one of the prefix's archive names
    int number = 0;
    QString prefix;
    bool ok() const { return time.isValid(); }
};
ArchiveNameReading readArchiveName(const QString &prefix, const QString &name);

// An archive name read without knowing its prefix, as a folder without a fetch
// list is read: the prefix (at most PrefixLength characters) is what comes
// before the date and time. The stamp ends before the extension, or before the
// "-N" of a taken name.
ArchiveNameReading readArchiveName(const QString &name);

// The same name with the other picture extension (.gif for .png and back), or
// empty: a slot of the designed modes holds one picture, whatever its format.
QString otherExtensionName(const QString &name);

// The picture extension a name ends in: ".png", else ".gif".
QString pictureExtension(const QString &name);

// True for a name that ends in either picture extension.
bool hasPictureSuffix(const QString &name);

// The number of a sequential name (prefix + 1..9 + ".gif"), or 0 when the name
// is not one of the prefix's sequential files.
int sequentialNumber(const QString &prefix, const QString &name);

// The number 1 to LastSequentialNumber that the character before a sequential
// name's extension stands for, or 0: a look at it tells whether a name may be
// sequential at all.
int sequentialDigit(QChar c);

// True for prefix + "_" + 4 characters of hour and minute + ".gif".
bool isTimeStampName(const QString &prefix, const QString &name);

// True for either kind of name of the prefix.
bool isEntryFileName(const QString &prefix, const QString &name);

} // namespace stormtap
