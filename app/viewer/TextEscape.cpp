/*
 * Copies the text one UTF-16 unit at a time, keeping ordinary characters and replacing each
 * control, format, line-separator or paragraph-separator unit with a visible escape. Newline,
 * carriage return and tab get their short form; any other hidden unit gets a four-digit hex code.
 */
#include "TextEscape.h"

namespace stormtap::viewer {

QString escapedForDisplay(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                            category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (!hidden) {
            shown += c;
            continue;
        }
        switch (c.unicode()) {
        case '\n': shown += QLatin1String("\\n"); break;
        case '\r': shown += QLatin1String("\\r"); break;
        case '\t': shown += QLatin1String("\\t"); break;
        default:
            shown +=
                QLatin1String("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        }
    }
    return shown;
}

} // namespace stormtap::viewer
