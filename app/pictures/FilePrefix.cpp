/*
 * Derives the file-name prefix of an entry from its image path and finds another entry whose
 * pictures would get the same names.
 */
#include "FilePrefix.h"

#include "FullAddress.h"

#include <QUrl>

namespace stormtap {

QString filePrefix(const QString &imagePath)
{
    return isFullAddress(imagePath) ? fullAddressPrefix(imagePath) : imagePath.left(PrefixLength);
}

QString fullAddressPrefix(const QString &imagePath)
{
    const QUrl url(imagePath);
    // The decoded file name is cut before characters are replaced: "KOKX%20N0R.gif" decodes to
    // "KOKX N0R.gif", is cut to "KOKX N0" and becomes "KOKX_N0".
    const QString name = url.fileName(QUrl::FullyDecoded).left(PrefixLength);
    if (name.isEmpty())
        return QStringLiteral("picture");
    QString safe;
    for (const QChar c : name) {
        const bool plain =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        safe += plain ? c : QLatin1Char('_');
    }
    return safe;
}

QString samePrefixPath(const QStringList &imagePaths, qsizetype index)
{
    const QString &path = imagePaths.at(index);
    const bool fullAddress = isFullAddress(path);
    const QString prefix = filePrefix(path);
    for (qsizetype i = 0; i < imagePaths.size(); ++i) {
        const QString &other = imagePaths.at(i);
        // A pair of two designed-kind entries never counts; the first match in list order is
        // returned.
        if (i != index && (fullAddress || isFullAddress(other)) && filePrefix(other) == prefix)
            return other;
    }
    return QString();
}

} // namespace stormtap
