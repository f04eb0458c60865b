#include "CatalogueFile.h"

#include "Catalogue.h"

#include <QDir>
#include <QFileInfo>

namespace stormtap {

LoadedCatalogue loadCatalogue(const QString &path, State &state, MissingSitesFile missing)
{
    if (missing == MissingSitesFile::Leave && !QFileInfo::exists(path))
        return {};
    SitesFile sites = openSitesFile(path);
    const QString readProblem = readCatalogue(sites.bytes, state);
    // The file's own problem is the cause; what its contents lack only counts
    // once it was read.
    if (sites.problem.isEmpty() && !readProblem.isEmpty())
        sites.problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), readProblem);
    return {sites.problem, sites.created};
}

} // namespace stormtap
