/*
 * Pulls times out of HTTP Last-Modified values. timeFromLastModified takes the hour and minute
 * around the first colon for picture names. dateTimeFromLastModified parses the whole fixed-form
 * date into a UTC QDateTime. Each returns an empty or invalid value when the text does not fit.
 */
#include "LastModifiedTime.h"

#include <QRegularExpression>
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
    // Two characters on each side of the first colon: "Tue, 15 Nov 1994 08:12:31 GMT" gives
    // "0812". The size checks above ensure both pairs exist.
    const QString time = lastModified.mid(colon - 2, 2) + lastModified.mid(colon + 1, 2);
    for (QChar c : time) {
        if (!isDigit(c))
            return QString();
    }
    return time;
}

QDateTime dateTimeFromLastModified(const QString &lastModified)
{
    static const QRegularExpression form(QStringLiteral("^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), ([0-9]{2}) ([A-Z][a-z]{2}) "
                                                        "([0-9]{4}) ([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QRegularExpressionMatch match = form.match(lastModified);
    if (!match.hasMatch())
        return QDateTime();
    // An unknown month name gives indexOf -1, so month 0, which the check below rejects.
    const int month = int(months.indexOf(match.captured(2))) + 1;
    const QDate date(match.captured(3).toInt(), month, match.captured(1).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (month < 1 || !date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace stormtap
