/*
 * Builds and reads the file names of an entry's pictures in the three namings. Time-stamp and
 * archive names are made from a Last-Modified value through LastModifiedTime, and sequential ones
 * from a number; writers return an empty name when the value gives no time. Archive names repeated
 * within one second get "-2", "-3" and so on, and readArchiveName parses them back into a time, a
 * number and a prefix for ordering. The remaining checks tell which files in the image folder
 * belong to an entry.
 */
#include "PictureNames.h"

#include "LastModifiedTime.h"

#include <QRegularExpression>

#include <limits>

namespace stormtap {

QString timeStampName(const QString &prefix, const QString &lastModified, const QString &extension)
{
    const QString time = timeFromLastModified(lastModified);
    return time.isEmpty() ? QString() : prefix + QLatin1Char('_') + time + extension;
}

QString sequentialName(const QString &prefix, qint16 sequenceNumber, const QString &extension)
{
    // Numbers above LastSequentialNumber are clamped to it; lower ones are used as they are.
    const int number = sequenceNumber > LastSequentialNumber ? LastSequentialNumber : int(sequenceNumber);
    return prefix + QString::number(number) + extension;
}

QString archiveName(const QString &prefix, const QString &lastModified, const QString &extension)
{
    const QDateTime time = dateTimeFromLastModified(lastModified);
    if (!time.isValid())
        return QString();
    // The name is prefix, "_", the UTC time as yyyyMMdd_HHmmss, then the extension.
    return prefix + QLatin1Char('_') + time.toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
}

QString numberedArchiveName(const QString &name, int number)
{
    // 0 and 1 leave the name as it is; 2 turns "a.gif" into "a-2.gif".
    if (number <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QLatin1Char('-') + QString::number(number) + name.mid(dot);
}

ArchiveNameReading readArchiveName(const QString &prefix, const QString &name)
{
    if (prefix.isEmpty() || !name.startsWith(prefix + QLatin1Char('_')))
        return {};
    QString rest = name.mid(prefix.size() + 1);
    if (hasPictureSuffix(rest))
        rest.chop(PictureSuffix.size());
    else
        return {};
    // yyyyMMdd_HHmmss, then perhaps "-" and a number from 2 on.
    static const QRegularExpression form(QStringLiteral("^([0-9]{8}_[0-9]{6})(?:-([1-9][0-9]*))?$"));
    const QRegularExpressionMatch match = form.match(rest);
    // numberedArchiveName never writes "-1", so a name ending in it is refused and every time and
    // number has only one name.
    if (!match.hasMatch() || rest.endsWith(QLatin1String("-1")))
        return {};
    const QString numberText = match.captured(2);
    bool readable = true;
    int number = numberText.isEmpty() ? 1 : numberText.toInt(&readable);
    // A digit run too long for an int sorts after every stored number.
    if (!readable)
        number = std::numeric_limits<int>::max(); // longer than any number stored: the last
    const QDate date = QDate::fromString(rest.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(rest.mid(9, 6), QStringLiteral("HHmmss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return {QDateTime(date, time, Qt::UTC), number, prefix};
}

// With the prefix unknown, tries the stamp ending before the extension and then before the last
// dash. Each gives a prefix length of end minus ArchiveStampLength minus 1, which must be 1 to
// PrefixLength and followed by "_". A dash found inside the extension, or no dash (-1), is
// skipped.
ArchiveNameReading readArchiveName(const QString &name)
{
    const qsizetype extension = name.size() - PictureSuffix.size();
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    for (const qsizetype end : {extension, dash}) {
        const qsizetype length = end - ArchiveStampLength - 1;
        if (end > extension || length < 1 || length > PrefixLength || name.at(length) != QLatin1Char('_'))
            continue;
        ArchiveNameReading reading = readArchiveName(name.left(length), name);
        if (reading.ok())
            return reading;
    }
    return {};
}

// Any name not ending in PngSuffix gets PictureSuffix.
QString pictureExtension(const QString &name) { return name.endsWith(PngSuffix) ? PngSuffix : PictureSuffix; }

bool hasPictureSuffix(const QString &name) { return name.endsWith(PictureSuffix) || name.endsWith(PngSuffix); }

// Empty for a name with neither extension.
QString otherExtensionName(const QString &name)
{
    if (name.endsWith(PictureSuffix))
        return name.chopped(PictureSuffix.size()) + PngSuffix;
    if (name.endsWith(PngSuffix))
        return name.chopped(PngSuffix.size()) + PictureSuffix;
    return QString();
}

int sequentialNumber(const QString &prefix, const QString &name)
{
    // A sequential name is exactly the prefix, one digit and PictureSuffix; a PNG name is never
    // read as one.
    if (prefix.isEmpty() || name.size() != prefix.size() + 1 + PictureSuffix.size())
        return 0;
    if (!name.startsWith(prefix) || !name.endsWith(PictureSuffix))
        return 0;
    return sequentialDigit(name.at(prefix.size()));
}

int sequentialDigit(QChar c)
{
    const QLatin1Char last(char('0' + LastSequentialNumber));
    // 0 for '0' and for anything outside 1 to LastSequentialNumber, which sequentialNumber treats
    // as no match.
    return c >= QLatin1Char('1') && c <= last ? c.digitValue() : 0;
}

bool isTimeStampName(const QString &prefix, const QString &name)
{
    if (prefix.isEmpty() || !name.startsWith(prefix) || !name.endsWith(PictureSuffix))
        return false;
    if (name.size() <= prefix.size() || name.at(prefix.size()) != QLatin1Char('_'))
        return false;
    // Counts characters only: any TimeStampLength characters after "_" match.
    return name.size() - prefix.size() - 1 - PictureSuffix.size() == TimeStampLength;
}

bool isEntryFileName(const QString &prefix, const QString &name)
{
    // Archive names are not recognised here.
    return sequentialNumber(prefix, name) > 0 || isTimeStampName(prefix, name);
}

} // namespace stormtap
