/*
 * Checks and removes the entries of the fetch list kept in State. displayTextProblem tests a typed
 * text for length, Latin-1, control characters and then a match with a site's line. removeEntry
 * clears a site's product flag, or erases one entry that names no site.
 */
#include "EntryEdits.h"

#include "state/Text.h"

#include <algorithm>

namespace stormtap {

QString displayTextProblem(const State &state, const QString &text)
{
    if (text.size() > LongestDisplayText)
        return QStringLiteral("The text is %1 characters long; an entry's text has at most %2.")
            .arg(text.size())
            .arg(LongestDisplayText);
    if (!fitsLatin1(text))
        return QStringLiteral("GLAVEN.CFG keeps text in the Latin-1 code page (Western European letters only): "
                              "\"%1\" holds other characters.")
            .arg(text.left(60));
    const bool controls =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (controls)
        return QStringLiteral("An entry's text is one line without tabs or control characters.");
    // The same match parseConfig makes, so a text accepted here reads back as an entry naming no
    // site.
    const int site = entrySite(state, text);
    if (site >= 0)
        return QStringLiteral("\"%1\" starts like the site \"%2\": GLAVEN.CFG would read the entry back as that "
                              "site's. Start the text differently.")
            .arg(text.left(60), trimBlanks(state.Sites[site].DisplayLine.mid(5)));
    return QString();
}

void removeEntry(State &state, const EntryPlace &place, const QString &imagePath, const QString &displayText)
{
    if (place.site >= 0) {
        state.Sites[place.site].ProductChosen[place.product] = 0;
        return;
    }
    auto &entries = state.UnknownSiteEntries;
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const UnknownSiteEntry &candidate) {
        return candidate.ImagePath == imagePath && candidate.DisplayText == displayText;
    });
    // Falls back to the image path alone when no entry has the same text.
    if (entry == entries.end()) {
        entry = std::find_if(entries.begin(), entries.end(),
                             [&](const UnknownSiteEntry &candidate) { return candidate.ImagePath == imagePath; });
    }
    if (entry != entries.end())
        entries.erase(entry);
}

} // namespace stormtap
