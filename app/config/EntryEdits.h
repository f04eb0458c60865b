#pragma once

#include "ConfigReader.h"
#include "state/State.h"

#include <QString>

namespace stormtap {

// The longest display text the fetch list takes from the user: a line of the
// list, not a page.
constexpr int LongestDisplayText = 200;

// What keeps a text the user typed for an entry that names no site from being
// saved as its display text, or an empty text: GLAVEN.CFG keeps Latin-1 text on
// one line, and a text that starts like a site's line would be read back (by
// this version and the earlier ones) as that site's entry.
QString displayTextProblem(const State &state, const QString &text);

// Takes one entry out of the fetch list that Save writes: a site's product
// flag, or the first entry naming no site with this image path and display
// text (or, failing that, this image path). The others stay in their order.
void removeEntry(State &state, const EntryPlace &place, const QString &imagePath, const QString &displayText);

} // namespace stormtap
