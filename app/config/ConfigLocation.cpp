/*
 * Decides where GLAVEN.CFG lives and makes its folder. settingsBesideProgram keeps the file beside
 * the program only when that directory exists, is writable and lies outside every system prefix.
 * The two-argument configFilePath turns this into a path, through the three-argument form that
 * takes the answers directly. makeConfigDirectory is called before a save, when the per-user
 * folder may not exist yet.
 */
#include "ConfigLocation.h"

#include "MakeDirectories.h"
#include "files/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace stormtap {

namespace {
const QString FileName = QStringLiteral("GLAVEN.CFG");
} // namespace

QString userConfigDirectory()
{
    // Named by hand rather than through AppConfigLocation, so that it does not
    // depend on the organisation or application name a program sets.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/stormtap");
}

// Takes the answers as arguments, so the choice can be tested without a real directory or user
// folder.
QString configFilePath(const QString &programDirectory, bool programDirectoryWritable,
                       const QString &userConfigDirectory)
{
    if (programDirectoryWritable)
        return QDir(programDirectory).filePath(FileName);
    return QDir(userConfigDirectory).filePath(FileName);
}

QStringList systemPrefixes() { return {QStringLiteral("/usr"), QStringLiteral("/opt")}; }

bool inSystemPrefix(const QString &directory, const QStringList &prefixes)
{
    const QString path = resolvedPath(directory);
    for (const QString &prefix : prefixes) {
        // Both sides are resolved, so a link to or inside a prefix still compares equal.
        const QString cleanPrefix = resolvedPath(prefix);
        // The added "/" keeps "/optional" from counting as below "/opt"; equality covers the
        // prefix itself.
        if (path == cleanPrefix || path.startsWith(cleanPrefix + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool settingsBesideProgram(const QString &programDirectory, const QStringList &prefixes)
{
    const QFileInfo directory(programDirectory);
    // A missing directory fails isDir first, so its settings go to the user folder.
    return directory.isDir() && directory.isWritable() && !inSystemPrefix(programDirectory, prefixes);
}

QString configFilePath(const QString &programDirectory, const QStringList &prefixes)
{
    return configFilePath(programDirectory, settingsBesideProgram(programDirectory, prefixes), userConfigDirectory());
}

QString makeConfigDirectory(const QString &configPath)
{
    const QString reason = makeDirectories(QFileInfo(configPath).absolutePath());
    // An empty reason means the folder is there, whether it already existed or was just made.
    if (reason.isEmpty())
        return {};
    return QStringLiteral("Cannot save %1: its folder cannot be created: %2.")
        .arg(QDir::toNativeSeparators(configPath), reason);
}

} // namespace stormtap
