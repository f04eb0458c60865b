#include "PictureNames.h"

#include "LastModifiedTime.h"

namespace stormtap {

QString filePrefix(const QString &imagePath) { return imagePath.left(PrefixLength); }

QString timeStampName(const QString &prefix, const QString &lastModified)
{
    const QString time = timeFromLastModified(lastModified);
    return time.isEmpty() ? QString() : prefix + QLatin1Char('_') + time + PictureSuffix;
}

QString sequentialName(const QString &prefix, qint16 sequenceNumber)
{
    const int number = sequenceNumber > LastSequentialNumber ? LastSequentialNumber : int(sequenceNumber);
    return prefix + QString::number(number) + PictureSuffix;
}

int sequentialNumber(const QString &prefix, const QString &name)
{
    if (prefix.isEmpty() || name.size() != prefix.size() + 1 + PictureSuffix.size())
        return 0;
    if (!name.startsWith(prefix) || !name.endsWith(PictureSuffix))
        return 0;
    const QChar digit = name.at(prefix.size());
    const QLatin1Char last(char('0' + LastSequentialNumber));
    return digit >= QLatin1Char('1') && digit <= last ? digit.digitValue() : 0;
}

bool isTimeStampName(const QString &prefix, const QString &name)
{
    if (prefix.isEmpty() || !name.startsWith(prefix) || !name.endsWith(PictureSuffix))
        return false;
    if (name.size() <= prefix.size() || name.at(prefix.size()) != QLatin1Char('_'))
        return false;
    return name.size() - prefix.size() - 1 - PictureSuffix.size() == TimeStampLength;
}

bool isEntryFileName(const QString &prefix, const QString &name)
{
    return sequentialNumber(prefix, name) > 0 || isTimeStampName(prefix, name);
}

std::optional<QDateTime> archiveNameTime(const QString &fileName, const QString &prefix)
{
    static const QString Extensions[] = {QStringLiteral(".gif"), QStringLiteral(".png")};
    constexpr int StampLength = 15; // YYYYMMDD_HHMMSS
    if (prefix.isEmpty() || !fileName.startsWith(prefix + QLatin1Char('_')))
        return std::nullopt;
    QStringView rest = QStringView(fileName).mid(prefix.size() + 1);
    bool known = false;
    for (const QString &extension : Extensions) {
        if (rest.endsWith(extension)) {
            rest.chop(extension.size());
            known = true;
        }
    }
    if (!known || rest.size() < StampLength)
        return std::nullopt;
    const QStringView stamp = rest.left(StampLength);
    const QStringView taken = rest.mid(StampLength);
    if (!taken.isEmpty()) {
        // "-2", "-3"...: digits only, no leading zero, never "-0" or "-1".
        bool ok = false;
        const int number = taken.mid(1).toInt(&ok);
        if (!taken.startsWith(QLatin1Char('-')) || !ok || number < 2 || taken.at(1) == QLatin1Char('0') ||
            taken.size() > 6)
            return std::nullopt;
        for (const QChar c : taken.mid(1)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
    }
    for (int i = 0; i < StampLength; ++i) {
        const QChar c = stamp.at(i);
        if (i == 8 ? c != QLatin1Char('_') : (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    const auto number = [&stamp](int from, int length) { return stamp.mid(from, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    // QTime takes no leap second; a name never has one.
    const QTime time(number(9, 2), number(11, 2), number(13, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace stormtap
