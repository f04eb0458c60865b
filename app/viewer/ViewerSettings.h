#pragma once

#include <QSettings>
#include <QStringList>

namespace stormtap::viewer {

// The viewer's own choices (the folder shown, the loop's length and pace),
// kept under the user's configuration folder; Stormtap's GLAVEN.CFG is not
// touched by the viewer.
inline QSettings viewerSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Stormtap"),
                     QStringLiteral("stormtap-viewer"));
}

// Where the window's own choices are kept.
namespace ViewSettingKeys {
inline const QString TimeZone = QStringLiteral("view/timeZone"); // "utc" or "local"
inline const QString TileWidth = QStringLiteral("overview/tileWidth");
} // namespace ViewSettingKeys

// The folders opened last, the newest first.
QStringList recentFolders();
void rememberFolder(const QString &folder);
// The folder to show when none is named and Stormtap has none set up.
QString lastFolder();

// What the viewer saves; each kind remembers its own folder.
enum class SaveKind { Loop, Frame };
// Where a save dialog of that kind opens: the folder last saved to, or HOME
// the first time and when that folder is gone.
QString saveFolder(SaveKind kind);
// Remembers the folder of `savedFile` for the next save of that kind.
void rememberSaveFolder(SaveKind kind, const QString &savedFile);

} // namespace stormtap::viewer
