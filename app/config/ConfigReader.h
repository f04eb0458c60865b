#pragma once

#include "state/State.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace stormtap {

// Where an entry of the file went: a product of a catalogue site, or (site -1)
// the entries that name no site.
struct EntryPlace {
    int site = -1;
    int product = 0;
};

// What GLAVEN.CFG holds, read in full before anything is put into the state, so
// that a broken file leaves the state as it was.
struct LoadedConfig {
    Settings settings;
    MoreSettings more;                                // from the file beside it (MoreSettings.h)
    std::vector<SelectionEntry> entries;              // in file order
    std::vector<std::pair<int, int>> chosen;          // (site, product) flags to set
    std::vector<UnknownSiteEntry> unknownSiteEntries; // entries that name no catalogue site
    std::vector<EntryPlace> places;                   // one per entry, in file order
    bool fileMissing = false;                         // no GLAVEN.CFG yet: first-run settings
    QString problem;                                  // empty when the file was read in full
    bool ok() const { return problem.isEmpty(); }
};

// The site whose line holds the first ten characters of a display text, as
// the reader finds an entry's site (every version of it), or -1.
int entrySite(const State &state, const QString &displayText);

// Reads the bytes of a configuration file: eight header items, then entries of
// three items until the end. Each entry starts with an empty LastModified and
// `sequenceStart` as its SequenceNumber; its site is found with SiteSearch on the
// first ten characters of its display text. An entry whose text no site's line
// holds marks no site (SiteSearch would name the last one) and is kept as it is.
// The server is read without blanks around it; an image directory gets its
// trailing separator. `problem` describes what is wrong, without the file's path.
LoadedConfig parseConfig(const QByteArray &bytes, const State &state, qint16 sequenceStart);

// Reads the file at `path`, and the settings beyond the design from the file
// beside it. A missing file gives the first-run settings and no entries; a file
// that cannot be read or is malformed gives a problem naming the path.
LoadedConfig loadConfig(const QString &path, const State &state, qint16 sequenceStart);

// Replaces Settings, the settings beyond the design, Selections, EntryCount and the unknown-site entries and sets
// the chosen flags; flags that are already set stay set.
void applyConfig(const LoadedConfig &config, State &state);

} // namespace stormtap
