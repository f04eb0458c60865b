#include "CatalogueFile.h"

#include "Catalogue.h"

#include <QDir>
#include <QFileInfo>

namespace stormtap {

LoadedCatalogue loadCatalogue(const QString &path, State &state, MissingSitesFile missing)
{
    if (missing != MissingSitesFile::Create && !QFileInfo::exists(path)) {
        if (missing == MissingSitesFile::Leave)
            return {};
        readCatalogue(QByteArray(), state);
        return {QStringLiteral("Cannot read %1: there is no such file").arg(QDir::toNativeSeparators(path)), false};
    }
    SitesFile sites = openSitesFile(path);
    const QString readProblem = readCatalogue(sites.bytes, state);
    // The file's own problem is the cause; what its contents lack only counts
    // once it was read.
    if (sites.problem.isEmpty() && !readProblem.isEmpty())
        sites.problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), readProblem);
    return {sites.problem, sites.created};
}

} // namespace stormtap
