/*
 * Builds and recognizes the two kinds of picture file names an entry's prefix yields: sequential
 * and time-stamped.
 */
#include "PictureNames.h"

#include "FullAddress.h"
#include "LastModifiedTime.h"

namespace stormtap {

QString filePrefix(const QString &imagePath)
{
    // An image path of "abcdefghij" gives "abcdefg"; shorter paths stay whole.
    return isFullAddress(imagePath) ? fullAddressPrefix(imagePath) : imagePath.left(PrefixLength);
}

QString timeStampName(const QString &prefix, const QString &lastModified)
{
    const QString time = timeFromLastModified(lastModified);
    // Prefix "radar" with "Tue, 15 Nov 1994 08:12:31 GMT" gives "radar_0812.gif".
    return time.isEmpty() ? QString() : prefix + QLatin1Char('_') + time + PictureSuffix;
}

QString sequentialName(const QString &prefix, qint16 sequenceNumber)
{
    // Sequence 12 gives prefix9.gif, reusing file 9's name.
    const int number = sequenceNumber > LastSequentialNumber ? LastSequentialNumber : int(sequenceNumber);
    return prefix + QString::number(number) + PictureSuffix;
}

int sequentialNumber(const QString &prefix, const QString &name)
{
    // Exactly one character must stand between prefix and suffix, and it must be 1 to 9:
    // "radar3.gif" gives 3, while "radar0.gif" and "radar12.gif" give 0.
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
    // Only the length after the underscore is checked, not that the four characters are digits.
    return name.size() - prefix.size() - 1 - PictureSuffix.size() == TimeStampLength;
}

bool isEntryFileName(const QString &prefix, const QString &name)
{
    return sequentialNumber(prefix, name) > 0 || isTimeStampName(prefix, name);
}

} // namespace stormtap
