/*
 * Reads GLAVEN.CFG into a LoadedConfig without touching State; applyConfig copies it in
 * afterwards. loadConfig reads the file, and parseConfig takes eight header items and then
 * three-item entries. Each entry is matched to a catalogue site with entrySite, so the catalogue
 * must already be in State. A missing file gives first-run settings. A malformed one stops the
 * reading, and the result holds a problem next to whatever was read so far. The settings in the
 * file beside it are read only after a full parse.
 */
#include "ConfigReader.h"

#include "FirstRunSettings.h"
#include "ImageDirectory.h"
#include "MoreSettings.h"
#include "ServerAddress.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ItemReader.h"
#include "catalogue/LeadingNumber.h"
#include "files/UserFile.h"
#include "state/Text.h"

#include <QDir>

#include <limits>

namespace stormtap {

namespace {

// Indexed by the count of items read when the header ends early: three items read names
// "password".
const char *const HeaderItems[] = {"web server",       "port",        "user name",      "password", "refresh interval",
                                   "number of rounds", "naming mode", "image directory"};

} // namespace

// SiteSearch answers with the last site also when no line holds the text; that
// answer is checked here.
int entrySite(const State &state, const QString &displayText)
{
    // SiteSearch trims the ten characters itself. The line test repeats the match, so its
    // last-site fallback counts only when that line really holds the text.
    const int site = SiteSearch(state, displayText.left(10));
    if (site < 0)
        return -1;
    const QString &line = state.Sites[site].DisplayLine;
    return !line.isEmpty() && line.contains(trimBlanks(displayText.left(10))) ? site : -1;
}

LoadedConfig parseConfig(const QByteArray &bytes, const State &state, qint16 sequenceStart)
{
    LoadedConfig config;
    ItemReader reader(bytes);

    // The header is held until all eight items are there, so a short header leaves the settings at
    // their defaults.
    QString header[8];
    for (int i = 0; i < 8; ++i) {
        const std::optional<QString> item = reader.next();
        if (!item) {
            config.problem = QStringLiteral("the header ends after %1 of its 8 items (the %2 is missing)")
                                 .arg(i)
                                 .arg(QLatin1String(HeaderItems[i]));
            return config;
        }
        header[i] = *item;
    }
    Settings &settings = config.settings;
    // As Save keeps it: blanks, a trailing "/" and "http://" would fail every fetch.
    settings.Server = parseServerField(header[0]).cleaned;
    settings.Port = leadingInteger(header[1], 0, HighestPort);
    settings.UserName = header[2];
    settings.Password = header[3];
    settings.RefreshMinutes = leadingNumber(header[4]);
    // Bounded to the qint16 range before the cast, so the cast cannot wrap.
    settings.LoopCount =
        qint16(leadingInteger(header[5], std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
    settings.NamingMode = quint8(leadingInteger(header[6], 0, 255));
    settings.ImageDirectory = withTrailingSeparator(header[7]);

    // Blank lines after the last entry end the list without a problem.
    while (!reader.onlyBlankLinesLeft()) {
        const int number = int(config.entries.size()) + 1;
        // Tested before the entry is read, so the entry numbered SelectionSlots + 1 is the
        // problem.
        if (number > SelectionSlots) {
            config.problem = QStringLiteral("it holds more than %1 entries").arg(SelectionSlots);
            return config;
        }
        const std::optional<QString> imagePath = reader.next();
        const std::optional<QString> displayText = reader.next();
        const std::optional<QString> productItem = reader.next();
        if (!imagePath || !displayText || !productItem) {
            config.problem = QStringLiteral("entry %1 is cut short: it lacks its %2")
                                 .arg(number)
                                 .arg(!displayText ? QStringLiteral("display text and product index")
                                                   : QStringLiteral("product index"));
            return config;
        }
        // Rounded before the range test, so the test and the int cast see the same whole number.
        const double product = roundHalfEven(leadingNumber(*productItem));
        // Written as a negated range, so a NaN fails the test too.
        if (!(product >= 0 && product < ProductCount)) {
            config.problem = QStringLiteral("entry %1 has the product index \"%2\"; it must be 0 to %3")
                                 .arg(number)
                                 .arg(itemExcerpt(*productItem))
                                 .arg(ProductCount - 1);
            return config;
        }
        SelectionEntry entry;
        entry.ImagePath = *imagePath;
        entry.DisplayText = *displayText;
        // Every entry of one load gets the same sequenceStart.
        entry.SequenceNumber = sequenceStart;
        config.entries.push_back(entry);
        const int site = entrySite(state, *displayText);
        if (site >= 0)
            config.chosen.emplace_back(site, int(product));
        else
            config.unknownSiteEntries.push_back({*imagePath, *displayText, int(product)});
        // places runs parallel to entries, one element each, with site -1 for an entry that names
        // no site.
        config.places.push_back({site, int(product)});
    }
    return config;
}

LoadedConfig loadConfig(const QString &path, const State &state, qint16 sequenceStart)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const UserFile file = readUserFile(path);
    LoadedConfig config;
    if (file.missing) {
        config.settings = firstRunSettings();
        config.fileMissing = true;
        return config;
    }
    if (!file.problem.isEmpty()) {
        config.problem = QStringLiteral("Cannot read %1: %2.").arg(shownPath, file.problem);
        return config;
    }
    const QByteArray &bytes = file.bytes;
    config = parseConfig(bytes, state, sequenceStart);
    // A parse problem gets the path added; the partly read config is returned as it is.
    if (!config.ok()) {
        config.problem = QStringLiteral("Cannot use %1: %2.").arg(shownPath, config.problem);
        return config;
    }
    // A problem in the file beside it becomes the result's problem, but the settings and entries
    // read here are kept.
    const LoadedMoreSettings more = loadMoreSettings(moreSettingsPath(path));
    config.more = more.settings;
    config.problem = more.problem;
    return config;
}

void applyConfig(const LoadedConfig &config, State &state)
{
    state.settings = config.settings;
    state.more = config.more;
    state.EntryCount = qint16(config.entries.size());
    for (int i = 0; i < int(config.entries.size()); ++i)
        state.Selections[i + 1] = config.entries[i];
    for (const auto &[site, product] : config.chosen)
        state.Sites[site].ProductChosen[product] = 1;
    state.UnknownSiteEntries = config.unknownSiteEntries;
}

} // namespace stormtap
