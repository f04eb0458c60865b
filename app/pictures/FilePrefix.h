#pragma once

#include <QString>
#include <QStringList>

namespace stormtap {

// An entry's names start with at most this many characters of its image path.
constexpr int PrefixLength = 7;

// The base of an entry's file names: the first 7 characters of its image path,
// or of a full address's file name (fullAddressPrefix).
QString filePrefix(const QString &imagePath);

// The file prefix of a full address: the first 7 characters of its file name
// (the last part of its path), every character but letters, digits, "-" and
// "_" made "_"; "picture" when the path names no file.
QString fullAddressPrefix(const QString &imagePath);

// Two entries whose pictures would share their names, a full address being one
// of the two (entries of the designed kind keep their designed names, shared
// or not): the image path in `imagePaths` of an entry whose pictures would be
// named as those of the entry at `index`, or an empty text.
QString samePrefixPath(const QStringList &imagePaths, qsizetype index);

} // namespace stormtap
