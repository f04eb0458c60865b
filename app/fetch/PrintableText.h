#pragma once

#include <QString>

namespace stormtap {

// `text` as it may reach a terminal or the journal: control characters (C0, DEL,
// C1), format characters (such as a right-to-left override) and lone surrogates
// are written as \xHH or \u{HHHH}; everything else, backslashes included, is
// left as it is. Whatever a server sent can then neither move the cursor, nor
// ring, nor cut a line, nor hide a part of it.
QString printableText(const QString &text);

} // namespace stormtap
