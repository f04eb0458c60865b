/*
 * Writes GLAVEN.CFG from the Setup fields and State. writeConfig runs its checks in order: fields,
 * server, entry count, then the kind of file at the path. It returns the first problem before
 * anything is written. It then builds the bytes with configBytes and the port from savedPort, and
 * hands them to writeFileSafely. Every item is one CR LF line; texts are quoted, numbers bare.
 * savedEntryCount counts exactly the entries configBytes writes, so the limit it checks matches
 * the file.
 */
#include "ConfigWriter.h"

#include "ServerAddress.h"
#include "files/SafeWrite.h"
#include "files/UserFile.h"
#include "state/Products.h"
#include "state/Text.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace stormtap {

namespace {

const QByteArray LineEnd = "\r\n";

void textItem(QByteArray &bytes, const QString &text)
{
    QByteArray latin1 = text.toLatin1();
    // Doubling a quote keeps it inside the item: He said "hi" becomes "He said ""hi""".
    latin1.replace('"', "\"\"");
    bytes += '"' + latin1 + '"' + LineEnd;
}

void plainItem(QByteArray &bytes, const QString &text) { bytes += text.toLatin1() + LineEnd; }

} // namespace

qsizetype savedEntryCount(const State &state)
{
    qsizetype count = qsizetype(state.UnknownSiteEntries.size());
    for (int i = 0; i <= state.LastSiteIndex; ++i) {
        const auto &chosen = state.Sites[i].ProductChosen;
        // Sites with one and two chosen products plus one unknown-site entry count 1 + 2 + 1 = 4.
        count += std::count_if(chosen.begin(), chosen.end(), [](quint8 flag) { return flag != 0; });
    }
    return count;
}

QString decimalText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0"); // only a hand-edited file of 300 digits gets here
    // With 'f' and the shortest precision, 2.5 gives "2.5" and 15 gives "15", with no exponent.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString fieldsProblem(const ConfigFields &fields)
{
    // The port is checked first, so its message wins over a Latin-1 problem.
    if (!parsePort(fields.port))
        return QStringLiteral("the port \"%1\" is not %2").arg(fields.port, portRangeWords());
    const std::pair<const QString *, const char *> texts[] = {
        {&fields.server, "WWW Server"},
        {&fields.userName, "Username"},
        {&fields.password, "Password"},
        {&fields.imageDirectory, "Image Directory"},
    };
    // The first field in this order that fails is the one reported.
    for (const auto &[text, label] : texts) {
        if (!fitsLatin1(*text)) {
            return QStringLiteral("the field \"%1\" holds characters that the file cannot store; "
                                  "it keeps text in the Latin-1 code page (Western European letters only)")
                .arg(QLatin1String(label));
        }
    }
    return {};
}

QString serverProblem(const ConfigFields &fields) { return parseServerField(fields.server).problem; }

std::optional<int> savedPort(const ConfigFields &fields)
{
    const std::optional<int> port = parsePort(fields.port);
    const ServerField server = parseServerField(fields.server);
    // Without a valid port, or without a server address to take one from, the Port field's value
    // (or none) stands.
    if (!port || !server.address)
        return port;
    return effectivePort(*server.address, *port);
}

QByteArray configBytes(const ConfigFields &fields, int port, const State &state)
{
    const Settings &settings = state.settings;
    QByteArray bytes;
    // Same order as the eight header items parseConfig reads back.
    textItem(bytes, parseServerField(fields.server).cleaned);
    plainItem(bytes, QString::number(port));
    textItem(bytes, fields.userName);
    textItem(bytes, fields.password);
    plainItem(bytes, decimalText(settings.RefreshMinutes));
    plainItem(bytes, QString::number(settings.LoopCount));
    plainItem(bytes, QString::number(settings.NamingMode));
    textItem(bytes, fields.imageDirectory);

    // Only set flags are written, product by product within each site, sites in catalogue order.
    for (int i = 0; i <= state.LastSiteIndex; ++i) {
        const SiteRecord &site = state.Sites[i];
        for (int product = 0; product < ProductCount; ++product) {
            if (!site.ProductChosen[product])
                continue;
            textItem(bytes, productImagePath(site.ImagePath, product));
            textItem(bytes, fetchListLine(site.DisplayLine, product));
            plainItem(bytes, QString::number(product));
        }
    }
    for (const UnknownSiteEntry &entry : state.UnknownSiteEntries) {
        textItem(bytes, entry.ImagePath);
        textItem(bytes, entry.DisplayText);
        plainItem(bytes, QString::number(entry.Product));
    }
    return bytes;
}

QString writeConfig(const QString &path, const ConfigFields &fields, const State &state)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    // Each later check runs only when the earlier ones found nothing.
    QString problem = fieldsProblem(fields);
    if (problem.isEmpty())
        problem = serverProblem(fields);
    if (!problem.isEmpty())
        return QStringLiteral("Cannot save %1: %2.").arg(shownPath, problem);

    // Kept entries of unknown sites and every product chosen could together
    // make a file that no reader takes back.
    const qsizetype entries = savedEntryCount(state);
    if (entries > SelectionSlots) {
        return QStringLiteral("Cannot save %1: it would hold %2 entries, more than the %3 it can be read back with; "
                              "clear some of them first.")
            .arg(shownPath)
            .arg(entries)
            .arg(SelectionSlots);
    }

    // A directory, a FIFO or a device (or a link to one) is not a file to replace.
    const QString special = specialFileProblem(path);
    if (!special.isEmpty())
        return QStringLiteral("Cannot save %1: %2.").arg(shownPath, special);

    // fieldsProblem has already required the Port field to parse, so savedPort has a value here.
    const QByteArray bytes = configBytes(fields, *savedPort(fields), state);
    // Owner read and write only.
    const QString reason = writeFileSafely(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!reason.isEmpty()) // the earlier file stays as it was
        return QStringLiteral("Cannot save %1: %2.").arg(shownPath, reason);
    return {};
}

} // namespace stormtap
