#pragma once

#include <QString>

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

} // namespace stormtap
