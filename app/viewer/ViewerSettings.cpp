#include "ViewerSettings.h"

#include <QDir>
#include <QFileInfo>

namespace stormtap::viewer {

namespace {
const QString RecentKey = QStringLiteral("folders/recent");
const QString LastKey = QStringLiteral("folders/last");
constexpr int MostRecent = 8;
} // namespace

QStringList recentFolders() { return viewerSettings().value(RecentKey).toStringList(); }

void rememberFolder(const QString &folder)
{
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

} // namespace stormtap::viewer
