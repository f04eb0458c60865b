/*
 * Small text helpers for GLAVEN.CFG's single-byte text: blank trimming and a Latin-1 check.
 */
#include "Text.h"

namespace stormtap {

QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // An all-blank text leaves first equal to last and yields an empty text.
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool fitsLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace stormtap
