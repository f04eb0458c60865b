#pragma once

#include "CollectionModel.h"
#include "CollectionSource.h"

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QTimer>

#include <functional>

class QLabel;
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
    void buildMenu();
    void fillRecentMenu();
    void updateSummary();
    void watchDirectory();
    void onDirectoryChanged();

    CollectionModel m_model;
    QFileSystemWatcher m_watcher;
    QTimer m_settle; // lets a burst of changes (a rotation renames nine files) end first
    QStackedWidget *m_pages;
    OverviewView *m_overview;
    LoopView *m_loop;
    QLabel *m_problem;
    QLabel *m_summary;
    QMenu *m_recent = nullptr;
    bool m_discover = false;
};

} // namespace stormtap::viewer
