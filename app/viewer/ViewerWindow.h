#pragma once

#include "CollectionModel.h"
#include "CollectionSource.h"
#include "TimeText.h"

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QTimer>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;

namespace stormtap::viewer {

class LoopView;
class OverviewView;

// The viewer's one window: the overview of the collection, and the loop of one
// entry in its place. Changes in the image directory reach both within a second.
// Another folder opens from the File menu or by dropping it (or a picture in it)
// on the window.
class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(const CollectionSource &source, QWidget *parent = nullptr);

    CollectionModel *model() { return &m_model; }
    OverviewView *overview() const { return m_overview; }
    LoopView *loop() const { return m_loop; }

    void openLoop(int row);
    void showOverview();

    // Shows the folder (or the folder of a picture) and remembers it.
    void openFolder(const QString &path);
    // Once the folder is read, selects and shows the entry the picture belongs to.
    void showPictureEntry(const QString &picturePath);

    TimeZoneChoice timeZone() const { return m_zone; }
    void setTimeZone(TimeZoneChoice zone);
    // How a folder becomes a collection; the program reads GLAVEN.CFG and
    // SITES.DAT here, a test may leave it at finding the entries in the folder.
    std::function<CollectionSource(const QString &folder)> sourceForFolder;
    // Asks for a folder; a test puts its own answer here.
    std::function<QString(QWidget *parent)> askFolder;

    // How long a passing message stays in the status bar.
    static constexpr int MessageMs = 6000;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setSource(const CollectionSource &source);
    // Everything of setSource but the model's: the labels, the watcher and the grid's focus.
    void showSource(const CollectionSource &source);
    void buildMenu();
    void fillRecentMenu();
    void updateSummary();
    void watchDirectory();
    void onDirectoryChanged();
    void checkFolderStillThere();
    void onListing();
    void setLoopFullScreen(bool on);

    CollectionModel m_model;
    QFileSystemWatcher m_watcher;
    QTimer m_settle; // lets a burst of changes (a rotation renames nine files) end first
    QStackedWidget *m_pages;
    OverviewView *m_overview;
    LoopView *m_loop;
    QLabel *m_problem;
    QLabel *m_summary;
    QLineEdit *m_filter;
    QMenu *m_recent = nullptr;
    QAction *m_utcTimes = nullptr;
    QAction *m_localTimes = nullptr;
    CollectionSource m_source;
    TimeZoneChoice m_zone = TimeZoneChoice::Local;
    QString m_pendingPicture; // the picture whose entry is shown once the folder is read
    bool m_folderWasThere = false;
    bool m_folderGone = false;
    Qt::WindowStates m_stateBeforeFullScreen;
};

} // namespace stormtap::viewer
