/*
 * Prefers the canonical path; when canonicalFilePath finds nothing, falls back to the absolute
 * path passed through QDir::cleanPath.
 */
#include "ResolvedPath.h"

#include <QDir>
#include <QFileInfo>

namespace stormtap {

QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace stormtap
