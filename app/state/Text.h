#pragma once

#include <QString>

namespace stormtap {

// Removes leading and trailing blanks (spaces only; tabs and other characters stay).
QString trimBlanks(const QString &text);

// True when every character has a Latin-1 code, the single-byte text
// GLAVEN.CFG keeps.
bool fitsLatin1(const QString &text);

} // namespace stormtap
