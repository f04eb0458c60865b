#pragma once

#include <QString>

namespace stormtap {

// A path through its links (/usr/bin/stormtap, a merged /lib, a folder opened
// twice under two names), or, when it does not exist, its clean absolute form:
// two paths name the same thing when their resolved paths are equal.
QString resolvedPath(const QString &path);

} // namespace stormtap
