/*
 * Reads the sites file into the fixed Sites slots of State and answers lookups on them.
 * openSitesFile returns the file's bytes, or creates an empty file when it is missing.
 * readCatalogue takes three items per site until "end", the slot limit or a cut-short site, and
 * sets LastSiteIndex. SiteSearch, regionSiteLines and the loops elsewhere trust LastSiteIndex, so
 * readCatalogue must run before them.
 */
#include "Catalogue.h"

#include "ItemReader.h"
#include "LeadingNumber.h"
#include "files/UserFile.h"
#include "state/Text.h"

#include <QFile>

namespace stormtap {

SitesFile openSitesFile(const QString &path)
{
    UserFile read = readUserFile(path);
    if (read.missing) {
        // Opening for append creates the file without touching one that a
        // racing process might have made meanwhile.
        QFile file(path);
        if (!file.open(QIODevice::Append))
            return {{}, QStringLiteral("Cannot create %1: %2").arg(path, file.errorString())};
        // The third field marks the file as just created; its bytes are empty, so readCatalogue
        // finds no sites.
        return {{}, QString(), true};
    }
    if (!read.problem.isEmpty())
        return {{}, QStringLiteral("Cannot read %1: %2").arg(path, read.problem)};
    return {std::move(read.bytes), QString()};
}

QString readCatalogue(const QByteArray &bytes, State &state)
{
    ItemReader reader(bytes);
    int n = 0;
    QString problem;
    while (!reader.onlyBlankLinesLeft()) {
        const std::optional<QString> displayLine = reader.next();
        // "end" is tested before the slot limit, so exactly SiteSlots sites followed by "end" is
        // no problem.
        if (*displayLine == QLatin1String("end"))
            break;
        if (n == SiteSlots) {
            problem = QStringLiteral("it holds more than %1 sites; only the first %1 are used").arg(SiteSlots);
            break;
        }
        const std::optional<QString> imagePath = reader.next();
        const std::optional<QString> regionMask = reader.next();
        if (!imagePath || !regionMask) {
            problem =
                QStringLiteral("it ends in the middle of site %1 (\"%2\")").arg(n + 1).arg(itemExcerpt(*displayLine));
            break;
        }
        // Slots past the last site read are not cleared; LastSiteIndex alone bounds them.
        SiteRecord &site = state.Sites[n];
        site.DisplayLine = *displayLine;
        site.ImagePath = *imagePath;
        site.RegionMask = quint8(leadingInteger(*regionMask, 0, 255));
        site.ProductChosen = {};
        ++n;
    }
    // No site read gives -1, which every loop up to LastSiteIndex treats as an empty catalogue.
    state.LastSiteIndex = qint16(n - 1);
    return problem;
}

int SiteSearch(const State &state, QString ID)
{
    ID = trimBlanks(ID);
    if (state.LastSiteIndex < 0)
        return -1;
    int i = 0;
    // The last site is never tested, so a text no earlier line holds still answers LastSiteIndex;
    // with LastSiteIndex 4 and no match the result is 4.
    while (i != state.LastSiteIndex) {
        const QString &line = state.Sites[i].DisplayLine;
        // An empty line contains nothing, not even the empty text.
        if (!line.isEmpty() && line.contains(ID, Qt::CaseSensitive))
            break;
        ++i;
    }
    return i;
}

QStringList regionSiteLines(const State &state, int region)
{
    QStringList lines;
    for (int i = 0; i <= state.LastSiteIndex; ++i) {
        // Region 2 tests bit value 4 of the mask.
        if (region == AllRegions || (state.Sites[i].RegionMask & (1u << region)) != 0)
            lines << state.Sites[i].DisplayLine;
    }
    return lines;
}

bool siteLineLess(const QString &a, const QString &b)
{
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    // Ties under case folding fall back to the case-sensitive order, so "ABC" sorts before "abc"
    // and the order is total.
    return order != 0 ? order < 0 : a < b;
}

} // namespace stormtap
