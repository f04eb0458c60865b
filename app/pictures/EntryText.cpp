#include "EntryText.h"

#include "FullAddress.h"
#include "state/Products.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace stormtap {

namespace {

// Long enough for any site and product, short enough for a list line.
constexpr int LongestName = 40;

// A radar site as such file names carry it: "KOKX", or "OKX" without the K.
bool isSite(const QString &part)
{
    static const QRegularExpression site(QStringLiteral("^[A-Z][A-Z0-9]{2,3}$"));
    return site.match(part).hasMatch();
}

// A NEXRAD product code: "N0R", "N1P", "NCR", ...
bool isProductCode(const QString &part)
{
    static const QRegularExpression code(QStringLiteral("^N[A-Z0-9]{2}$"));
    return code.match(part).hasMatch();
}

QString productWords(const QString &code)
{
    for (const Product &product : Products) {
        if (code == QLatin1String(product.code))
            return QLatin1String(product.listName);
    }
    return code;
}

// "KOKX Base Reflectivity" from "KOKX_N0R_0", the code taken from a folder
// when the name has none; empty when the name starts with no site.
QString siteAndProduct(const QString &stem, const QStringList &folders)
{
    const QStringList parts = stem.split(QLatin1Char('_'));
    if (parts.size() < 2 || !isSite(parts.front()))
        return QString();
    QString code;
    for (qsizetype i = 1; i < parts.size() && code.isEmpty(); ++i) {
        if (isProductCode(parts.at(i)))
            code = parts.at(i);
    }
    for (qsizetype i = folders.size() - 1; i >= 0 && code.isEmpty(); --i) {
        if (isProductCode(folders.at(i)))
            code = folders.at(i);
    }
    return code.isEmpty() ? parts.front() : parts.front() + QLatin1Char(' ') + productWords(code);
}

// Escapes may decode to anything: a line end or a letter outside Latin-1
// would break GLAVEN.CFG's line or its code page.
QString printable(QString text)
{
    for (QChar &c : text) {
        const ushort code = c.unicode();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > 0xFF)
            c = QLatin1Char('?');
    }
    return text;
}

QString cutInTheMiddle(const QString &text)
{
    if (text.size() <= LongestName)
        return text;
    const int kept = LongestName - 3;
    return text.left(kept / 2) + QStringLiteral("...") + text.right(kept - kept / 2);
}

} // namespace

QString fullAddressText(const QString &address)
{
    const std::optional<FullAddress> parsed = parseFullAddress(address);
    if (!parsed)
        return address;
    const QUrl url(address);
    QStringList folders = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString fileName = url.fileName(QUrl::FullyDecoded);
    if (!fileName.isEmpty() && !folders.isEmpty())
        folders.removeLast();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;

    QString name = siteAndProduct(stem, folders);
    if (name.isEmpty())
        name = fileName;
    if (name.isEmpty() && !folders.isEmpty())
        name = folders.last() + QLatin1Char('/');
    name = cutInTheMiddle(printable(name));
    const QString host = printable(parsed->host);
    return name.isEmpty() ? host : name + QStringLiteral(" (") + host + QLatin1Char(')');
}

QString entryText(const QString &imagePath, const QString &displayText)
{
    if (!isFullAddress(imagePath))
        return displayText;
    const QString own = displayText.trimmed();
    return own.isEmpty() || own == imagePath.trimmed() ? fullAddressText(imagePath) : displayText;
}

} // namespace stormtap
