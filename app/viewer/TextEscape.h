#pragma once

#include <QString>

namespace stormtap::viewer {

// The text with every control, format and line-breaking character written
// out as an escape (\n, \t, \u202E…), so that a file name can neither break a
// label into lines nor turn its text around.
QString escapedForDisplay(const QString &text);

} // namespace stormtap::viewer
