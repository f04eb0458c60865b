/*
 * Keeps the viewer's folder history and save folders in its own settings: at most eight recent
 * folders, newest first, the last folder opened, and one save folder for each SaveKind. Each call
 * opens the settings afresh through viewerSettings, so nothing is held between calls.
 */
#include "ViewerSettings.h"

#include <QDir>
#include <QFileInfo>

namespace stormtap::viewer {

namespace {
const QString RecentKey = QStringLiteral("folders/recent");
const QString LastKey = QStringLiteral("folders/last");
constexpr int MostRecent = 8;

QString saveFolderKey(SaveKind kind)
{
    return kind == SaveKind::Loop ? QStringLiteral("save/loopFolder") : QStringLiteral("save/frameFolder");
}
} // namespace

QStringList recentFolders() { return viewerSettings().value(RecentKey).toStringList(); }

void rememberFolder(const QString &folder)
{
    // Cleaning the absolute path makes trailing slashes and dot segments compare equal. Removing
    // before prepending then keeps one copy of each folder: reopening the third moves it to the
    // front instead of adding a second entry.
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QSettings settings = viewerSettings();
    QStringList recent = settings.value(RecentKey).toStringList();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > MostRecent)
        recent.removeLast();
    settings.setValue(RecentKey, recent);
    settings.setValue(LastKey, absolute);
}

QString lastFolder() { return viewerSettings().value(LastKey).toString(); }

QString saveFolder(SaveKind kind)
{
    const QString folder = viewerSettings().value(saveFolderKey(kind)).toString();
    // A folder since removed (or a stick since unplugged) would leave the dialog nowhere.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

void rememberSaveFolder(SaveKind kind, const QString &savedFile)
{
    viewerSettings().setValue(saveFolderKey(kind), QDir::cleanPath(QFileInfo(savedFile).absolutePath()));
}

} // namespace stormtap::viewer
