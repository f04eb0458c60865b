/*
 * Copies the text one code point at a time, joining each valid surrogate pair first so that
 * characters beyond U+FFFF are judged whole, and writes every code point needsEscape picks in its
 * escaped form.
 */
#include "PrintableText.h"

namespace stormtap {

namespace {

bool needsEscape(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    if (QChar::isSurrogate(c))
        return true; // only an unpaired one gets here
    return QChar::category(c) == QChar::Other_Format;
}

QString escaped(char32_t c)
{
    if (c <= 0xFF)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

QString printableText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A high surrogate counts as a pair only when a low one follows it; otherwise each half is
        // checked alone and escaped.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
        if (needsEscape(c))
            result += escaped(c);
        else if (pair)
            result += text.mid(i, 2);
        else
            result += text.at(i);
        if (pair)
            ++i;
    }
    return result;
}

} // namespace stormtap
