/*
 * Reads and writes the file of extra settings beside GLAVEN.CFG. moreSettingsPath derives its
 * name. parseMoreSettings reads "Name=Value" lines and stops at the first bad value, putting back
 * the defaults. loadMoreSettings adds the file reading and the path to any problem.
 * writeMoreSettings writes moreSettingsBytes through writeFileSafely after checking the kind of
 * file at the path.
 */
#include "MoreSettings.h"

#include "files/SafeWrite.h"
#include "files/UserFile.h"

#include <QDir>
#include <QFileInfo>

namespace stormtap {

namespace {

const QByteArray FormatsName("AcceptGif89aAndPng");
const QByteArray KeepDaysName("KeepDays");

// A whole decimal number from `least` to `most`, or -1.
int boundedNumber(const QByteArray &text, int least, int most)
{
    bool ok = false;
    // Blanks around the number are allowed; anything else fails toLongLong. Reading into qlonglong
    // lets a huge value fail the range test instead of wrapping: "  7 " gives 7, "7d" gives -1.
    const qlonglong number = text.trimmed().toLongLong(&ok);
    return ok && number >= least && number <= most ? int(number) : -1;
}

QString excerpt(const QByteArray &bytes) { return QString::fromLatin1(bytes.left(40)); }

} // namespace

QString moreSettingsPath(const QString &configPath)
{
    const QFileInfo config(configPath);
    const QString name = config.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last dot counts, so "a.b.c" gives "a.b-MORE.c". A name starting with its only dot, such
    // as ".cfg", gets ".cfg-MORE".
    const QString moreName =
        dot > 0 ? name.left(dot) + QStringLiteral("-MORE") + name.mid(dot) : name + QStringLiteral("-MORE");
    return config.dir().filePath(moreName);
}

std::optional<int> parseKeepDays(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const int days = boundedNumber(trimmed.toLatin1(), 0, MostKeepDays);
    // toLongLong accepts a sign and isDigit accepts non-ASCII digits, so every character must also
    // be an ASCII digit: "+5" gives none.
    for (QChar c : trimmed) {
        if (!c.isDigit() || c.unicode() > 0x7F)
            return std::nullopt;
    }
    return days < 0 ? std::nullopt : std::optional<int>(days);
}

LoadedMoreSettings parseMoreSettings(const QByteArray &bytes)
{
    LoadedMoreSettings loaded;
    // Split on LF with a trailing CR dropped, so both line endings read.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype equals = line.indexOf('=');
        // Blank lines and lines without "=" are passed over, like unknown names.
        if (line.trimmed().isEmpty() || equals < 0)
            continue;
        const QByteArray name = line.left(equals).trimmed();
        // Blanks in the value are left to boundedNumber.
        const QByteArray value = line.mid(equals + 1);
        if (name == FormatsName) {
            const int accept = boundedNumber(value, 0, 1);
            if (accept < 0)
                loaded.problem =
                    QStringLiteral("%1 is 0 or 1, not \"%2\"").arg(QString::fromLatin1(name), excerpt(value));
            loaded.settings.AcceptMoreFormats = accept == 1;
        } else if (name == KeepDaysName) {
            const int days = boundedNumber(value, 0, MostKeepDays);
            if (days < 0) {
                loaded.problem = QStringLiteral("%1 is a number of days from 0 to %2, not \"%3\"")
                                     .arg(QString::fromLatin1(name))
                                     .arg(MostKeepDays)
                                     .arg(excerpt(value));
            }
            loaded.settings.KeepDays = qMax(days, 0);
        }
        // The first bad value drops even the values read before it, and the lines after are not
        // read. For a repeated name, the later line wins.
        if (!loaded.ok()) {
            loaded.settings = MoreSettings();
            return loaded;
        }
    }
    return loaded;
}

LoadedMoreSettings loadMoreSettings(const QString &path)
{
    const UserFile file = readUserFile(path);
    if (file.missing)
        return LoadedMoreSettings();
    const QString shownPath = QDir::toNativeSeparators(path);
    LoadedMoreSettings loaded;
    if (!file.problem.isEmpty()) {
        loaded.problem = QStringLiteral("Cannot read %1: %2.").arg(shownPath, file.problem);
        return loaded;
    }
    loaded = parseMoreSettings(file.bytes);
    if (!loaded.ok())
        loaded.problem = QStringLiteral("Cannot use %1: %2.").arg(shownPath, loaded.problem);
    return loaded;
}

QByteArray moreSettingsBytes(const MoreSettings &settings)
{
    return FormatsName + '=' + (settings.AcceptMoreFormats ? "1" : "0") + "\r\n" + KeepDaysName + '=' +
           QByteArray::number(settings.KeepDays) + "\r\n";
}

QString writeMoreSettings(const QString &path, const MoreSettings &settings)
{
    // exists follows links, so a dangling link counts as missing; the isSymLink test keeps such a
    // path from being skipped.
    if (settings == MoreSettings() && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return QString();
    const QString shownPath = QDir::toNativeSeparators(path);
    // A directory, FIFO or device at the path stops the write before anything is replaced.
    QString problem = specialFileProblem(path);
    if (problem.isEmpty())
        problem = writeFileSafely(path, moreSettingsBytes(settings));
    return problem.isEmpty() ? QString() : QStringLiteral("Cannot save %1: %2.").arg(shownPath, problem);
}

} // namespace stormtap
