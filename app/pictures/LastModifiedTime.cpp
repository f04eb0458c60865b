#include "LastModifiedTime.h"

#include <QTimeZone>

namespace stormtap {

namespace {
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
} // namespace

QString timeFromLastModified(const QString &lastModified)
{
    const qsizetype colon = lastModified.indexOf(QLatin1Char(':'));
    if (colon < 2 || colon + 2 >= lastModified.size())
        return QString();
    const QString time = lastModified.mid(colon - 2, 2) + lastModified.mid(colon + 1, 2);
    for (QChar c : time) {
        if (!isDigit(c))
            return QString();
    }
    return time;
}

QDateTime dateTimeFromLastModified(const QString &lastModified)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT", the one form HTTP servers send. Read by
    // position: it is taken for every stored picture.
    static const QLatin1String weekdays("MonTueWedThuFriSatSun");
    static const QLatin1String months("JanFebMarAprMayJunJulAugSepOctNovDec");
    const QString &text = lastModified;
    if (text.size() != 29 || QStringView(text).mid(3, 2) != QLatin1String(", ") ||
        QStringView(text).mid(25) != QLatin1String(" GMT"))
        return QDateTime();
    for (const qsizetype at : {7, 11, 16})
        if (text.at(at) != QLatin1Char(' '))
            return QDateTime();
    if (text.at(19) != QLatin1Char(':') || text.at(22) != QLatin1Char(':'))
        return QDateTime();
    // A name of three letters at `at`, found at a multiple of three in `names`.
    const auto nameIndex = [&](QLatin1String names, qsizetype at) {
        const qsizetype found = names.indexOf(QStringView(text).mid(at, 3));
        return found >= 0 && found % 3 == 0 ? int(found / 3) : -1;
    };
    // The digits from `at` on, or -1 when one of them is no digit.
    const auto number = [&](qsizetype at, int digits) {
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            if (!isDigit(text.at(at + i)))
                return -1;
            value = value * 10 + text.at(at + i).digitValue();
        }
        return value;
    };
    const int year = number(12, 4);
    const int month = nameIndex(months, 8) + 1;
    const QDate date(year, month, number(5, 2));
    const QTime time(number(17, 2), number(20, 2), number(23, 2));
    // QDate takes -1 for a year before the common era: no digits, no year.
    if (nameIndex(weekdays, 0) < 0 || month < 1 || year < 0 || !date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace stormtap
