#pragma once

#include <QString>

namespace stormtap {

// The text a full address's entry shows when it has none of its own, so that
// entries on one server differ at a glance: the site and product its file name
// names on radar servers ("KOKX_N0R_0.gif", ".../N0R/OKX_N0R_0.gif"), else the
// file name, then the host, e.g. "KOKX Base Reflectivity (127.0.0.1)". Only
// Latin-1 characters GLAVEN.CFG can keep; a very long file name is cut in the
// middle.
QString fullAddressText(const QString &address);

// What the fetch list and the viewer's tiles show for an entry: its display
// text, or fullAddressText for a full address whose text is empty or the
// address itself (as earlier versions wrote it).
QString entryText(const QString &imagePath, const QString &displayText);

} // namespace stormtap
