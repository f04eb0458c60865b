/*
 * Builds the main window: a stacked widget whose first page holds the summary, filter, problem
 * label and tile grid, and whose second is the loop view. A CollectionModel supplies the entries.
 * A QFileSystemWatcher and a 200 ms single-shot timer turn bursts of folder changes into one
 * refresh, and that refresh is also where a vanished folder is noticed. Any folder opened by menu,
 * recent entry or drop goes through openFolder, and showSource then resets the title, problem,
 * summary and watch. Time-zone and tile-size choices are written to viewer settings as they
 * change.
 */
#include "ViewerWindow.h"

#include "LoopView.h"
#include "OverviewView.h"
#include "TileDelegate.h"
#include "ViewerSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace stormtap::viewer {

namespace {

// The folder a dropped or chosen path stands for: a picture stands for its folder.
QString folderOf(const QString &path)
{
    const QFileInfo info(path);
    // A directory stands for itself, cleaned into the form rememberFolder stores. A file, or a
    // path that does not exist, gives its parent folder.
    return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : info.absolutePath();
}

QString droppedPath(const QMimeData *mime)
{
    // Only the first URL counts, and only when it is a local file that exists. Anything else gives
    // an empty path, which makes dragEnterEvent refuse the drag.
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile())
        return {};
    const QString path = mime->urls().first().toLocalFile();
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

ViewerWindow::ViewerWindow(const CollectionSource &source, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("viewerWindow"));
    // The folder is read on its worker while the window is built.
    m_model.setSource(source);
    setAcceptDrops(true);
    // The first window fits the screen, its panel included.
    QSize size(1000, 720);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problemLabel"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));

    m_overview = new OverviewView(&m_model, this);
    // The saved tile width, or the view's default the first time.
    m_overview->setTileWidth(
        viewerSettings().value(ViewSettingKeys::TileWidth, OverviewView::DefaultTileWidth).toInt());
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filterField"));
    m_filter->setPlaceholderText(QStringLiteral("Filter by prefix or name (Ctrl+F)"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setMaximumWidth(320);
    auto *overviewPage = new QWidget(this);
    auto *overviewLayout = new QVBoxLayout(overviewPage);
    auto *top = new QHBoxLayout;
    top->addWidget(m_summary, 1);
    top->addWidget(m_filter);
    overviewLayout->addLayout(top);
    overviewLayout->addWidget(m_problem);
    overviewLayout->addWidget(m_overview, 1);

    m_loop = new LoopView(this);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(overviewPage);
    m_pages->addWidget(m_loop);
    setCentralWidget(m_pages);
    buildMenu();

    // Both are held as assignable function members. These defaults turn a chosen folder into a
    // source that discovers its own pictures, and open the folder dialog at the folder now shown.
    sourceForFolder = [](const QString &folder) {
        CollectionSource found;
        found.directory = folder;
        found.discover = true;
        return found;
    };
    askFolder = [this](QWidget *parent) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Open Folder"), m_model.directory());
    };

    // onDirectoryChanged starts this timer only when it is idle, so a burst of change signals
    // leads to one check, 200 ms after the first signal of the burst.
    m_settle.setSingleShot(true);
    m_settle.setInterval(200);
    connect(&m_settle, &QTimer::timeout, this, &ViewerWindow::checkFolderStillThere);
    connect(&m_model, &CollectionModel::listingApplied, this, &ViewerWindow::onListing);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setFilter(text);
        updateSummary();
        // After each filter change the first remaining row becomes current, so the current tile is
        // one that passed the filter.
        if (m_model.rowCount() > 0)
            m_overview->setCurrentIndex(m_model.index(0));
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ViewerWindow::onDirectoryChanged);
    // A watched file's change takes the same path as a folder change, so a broken picture that is
    // completed later brings the same delayed refresh.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ViewerWindow::onDirectoryChanged);
    connect(&m_model, &CollectionModel::brokenPicture, this, [this](const QString &path) {
        // A picture still being written completes later: its change brings it in.
        if (!m_watcher.files().contains(path))
            m_watcher.addPath(path);
    });
    connect(&m_model, &CollectionModel::filesChanged, this, [this](const QString &prefix) {
        // Only the loop on screen gets new files, and only for its own prefix.
        if (m_pages->currentWidget() == m_loop && prefix == m_loop->prefix())
            m_loop->updateFiles(m_model.filesOfPrefix(prefix));
    });
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &ViewerWindow::updateSummary);
    connect(m_overview, &OverviewView::openRequested, this, &ViewerWindow::openLoop);
    connect(m_loop, &LoopView::backRequested, this, &ViewerWindow::showOverview);
    connect(m_loop, &LoopView::fullScreenChanged, this, &ViewerWindow::setLoopFullScreen);
    connect(m_loop, &LoopView::message, this,
            [this](const QString &text) { statusBar()->showMessage(text, MessageMs); });

    // Anything stored other than "utc", including nothing, means local times. setTimeZone uses the
    // menu actions, the overview and the loop, so it must come after they are built.
    setTimeZone(viewerSettings().value(ViewSettingKeys::TimeZone).toString() == QLatin1String("utc")
                    ? TimeZoneChoice::Utc
                    : TimeZoneChoice::Local);
    // showSource rather than setSource, because the model was given this source at the top of the
    // constructor.
    showSource(source);
}

void ViewerWindow::buildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *open = file->addAction(QStringLiteral("&Open Folder…"), this, [this] {
        const QString folder = askFolder(this);
        // An empty answer, from a cancelled dialog, opens nothing.
        if (!folder.isEmpty())
            openFolder(folder);
    });
    open->setObjectName(QStringLiteral("openFolderAction"));
    open->setShortcut(QKeySequence::Open);
    m_recent = file->addMenu(QStringLiteral("Recent &Folders"));
    m_recent->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recent, &QMenu::aboutToShow, this, &ViewerWindow::fillRecentMenu);
    // Filled once now so the menu is disabled from the start when there is no history. aboutToShow
    // refills it each time, picking up folders remembered since.
    fillRecentMenu();
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction *find = view->addAction(QStringLiteral("&Filter…"), this, [this] {
        showOverview();
        m_filter->setFocus();
        m_filter->selectAll();
    });
    find->setObjectName(QStringLiteral("filterAction"));
    find->setShortcut(QKeySequence::Find);
    QAction *larger = view->addAction(QStringLiteral("&Larger Tiles"), this, [this] {
        m_overview->growTiles(1);
        viewerSettings().setValue(ViewSettingKeys::TileWidth, m_overview->tileWidth());
    });
    larger->setObjectName(QStringLiteral("largerTilesAction"));
    // Ctrl++ is Ctrl+Shift+= on many keyboards: take Ctrl+= too.
    larger->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction *smaller = view->addAction(QStringLiteral("&Smaller Tiles"), this, [this] {
        m_overview->growTiles(-1);
        viewerSettings().setValue(ViewSettingKeys::TileWidth, m_overview->tileWidth());
    });
    smaller->setObjectName(QStringLiteral("smallerTilesAction"));
    smaller->setShortcut(QKeySequence::ZoomOut);
    view->addSeparator();
    // The group makes the two time actions exclusive; setTimeZone checks the right one, including
    // at startup.
    auto *zones = new QActionGroup(this);
    m_localTimes =
        view->addAction(QStringLiteral("&Local Times"), this, [this] { setTimeZone(TimeZoneChoice::Local); });
    m_localTimes->setObjectName(QStringLiteral("localTimesAction"));
    m_utcTimes = view->addAction(QStringLiteral("&UTC Times"), this, [this] { setTimeZone(TimeZoneChoice::Utc); });
    m_utcTimes->setObjectName(QStringLiteral("utcTimesAction"));
    for (QAction *zone : {m_localTimes, m_utcTimes}) {
        zone->setCheckable(true);
        zones->addAction(zone);
    }
}

// Keeps the checked action, the stored setting, the tile delegate and the loop in step. The
// viewport is repainted because the tiles draw times while the model's data stays the same.
void ViewerWindow::setTimeZone(TimeZoneChoice zone)
{
    m_zone = zone;
    (zone == TimeZoneChoice::Utc ? m_utcTimes : m_localTimes)->setChecked(true);
    viewerSettings().setValue(ViewSettingKeys::TimeZone,
                              zone == TimeZoneChoice::Utc ? QStringLiteral("utc") : QStringLiteral("local"));
    // The cast relies on the overview's delegate being a TileDelegate.
    static_cast<TileDelegate *>(m_overview->itemDelegate())->setTimeZone(zone);
    m_overview->viewport()->update();
    m_loop->setTimeZone(zone);
}

void ViewerWindow::fillRecentMenu()
{
    m_recent->clear();
    const QStringList folders = recentFolders();
    // Each action captures its folder by value, so it opens the folder it listed even after the
    // history changes.
    for (const QString &folder : folders)
        m_recent->addAction(QDir::toNativeSeparators(folder), this, [this, folder] { openFolder(folder); });
    m_recent->setEnabled(!folders.isEmpty());
}

void ViewerWindow::openFolder(const QString &path)
{
    // Accepts a folder or a file inside one. showOverview runs before the source changes, so the
    // loop is emptied and out of full screen before its entry goes away.
    const QString folder = folderOf(path);
    rememberFolder(folder);
    fillRecentMenu();
    showOverview();
    setSource(sourceForFolder(folder));
}

void ViewerWindow::showPictureEntry(const QString &picturePath)
{
    // Kept until the model lists the picture. onListing runs again on each listingApplied, so a
    // request made before the folder is read still reaches the right tile once it is.
    m_pendingPicture = picturePath;
    onListing();
}

void ViewerWindow::onListing()
{
    if (m_pendingPicture.isEmpty())
        return;
    const int row = m_model.rowOfFile(m_pendingPicture);
    if (row < 0)
        return; // not read yet, or not one of the entries' pictures
    // Cleared only once found, so a later listing does not move the selection again.
    m_pendingPicture.clear();
    m_overview->setCurrentIndex(m_model.index(row));
    m_overview->scrollTo(m_model.index(row), QAbstractItemView::PositionAtCenter);
}

// Runs once for each settled burst of changes. A disappearance is acted on only at the step from
// there to gone, so repeated checks do not reset the model each time. A discovered source is set
// again so its stale entries drop out, while a fixed list keeps its entries. A refresh follows in
// every case.
void ViewerWindow::checkFolderStillThere()
{
    const QString directory = m_model.directory();
    const bool there = !directory.isEmpty() && QFileInfo(directory).isDir();
    if (m_folderWasThere && !there && !m_folderGone) {
        // Deleted or moved: its old entries would only mislead.
        m_folderGone = true;
        if (m_source.discover)
            m_model.setSource(m_source);
        updateSummary();
    } else if (there && m_folderGone) {
        m_folderGone = false;
        updateSummary();
    }
    m_folderWasThere = there;
    m_model.refresh();
}

// The menu and status bar hide with the window's frame. The earlier state, maximised for example,
// is kept, so leaving full screen returns to it rather than to a normal window.
void ViewerWindow::setLoopFullScreen(bool on)
{
    menuBar()->setVisible(!on);
    statusBar()->setVisible(!on);
    if (on) {
        m_stateBeforeFullScreen = windowState();
        showFullScreen();
    } else {
        setWindowState(m_stateBeforeFullScreen);
    }
}

void ViewerWindow::setSource(const CollectionSource &source)
{
    m_model.setSource(source);
    showSource(source);
}

void ViewerWindow::showSource(const CollectionSource &source)
{
    m_source = source;
    // This is the baseline checkFolderStillThere compares against; a folder missing from the start
    // is not reported as gone.
    m_folderWasThere = !source.directory.isEmpty() && QFileInfo(source.directory).isDir();
    m_folderGone = false;
    const QString shownFolder = QDir::toNativeSeparators(source.directory);
    setWindowTitle(source.directory.isEmpty() ? QStringLiteral("Stormtap Viewer")
                                              : QStringLiteral("Stormtap Viewer — %1").arg(shownFolder));
    m_problem->setText(source.problem);
    m_problem->setVisible(!source.problem.isEmpty());
    updateSummary();
    watchDirectory();
    if (m_model.rowCount() > 0)
        m_overview->setCurrentIndex(m_model.index(0));
    m_overview->scrollToTop();
    m_overview->setFocus();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting only drags that carry an existing local path makes the window refuse anything
    // else.
    if (!droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    openFolder(path);
}

// The checks run in priority order: a gone folder, an unreadable one, an active filter, then the
// count. An empty discovered folder is told to wait, and an empty fixed list is told how to pick
// sites or a folder. For example, with filter "K", 3 of 12 entries matching and folder /radar, the
// text is "3 of 12 entries in /radar hold “K”".
void ViewerWindow::updateSummary()
{
    const QString folder = QDir::toNativeSeparators(m_model.directory());
    const int entries = m_model.rowCount();
    const QFileInfo directory(m_model.directory());
    if (m_folderGone)
        m_summary->setText(QStringLiteral("%1 is gone: it was deleted or moved. Its pictures show again when it is "
                                          "back.")
                               .arg(folder));
    else if (directory.isDir() && !directory.isReadable())
        m_summary->setText(
            QStringLiteral("%1 cannot be read (no permission): its pictures cannot be shown.").arg(folder));
    else if (!m_model.filter().isEmpty())
        m_summary->setText(QStringLiteral("%1 of %2 entries in %3 hold “%4”")
                               .arg(entries)
                               .arg(m_model.entryCount())
                               .arg(folder, m_model.filter()));
    else if (entries == 1)
        m_summary->setText(QStringLiteral("1 entry in %1").arg(folder));
    else if (entries > 1)
        m_summary->setText(QStringLiteral("%1 entries in %2").arg(entries).arg(folder));
    else if (m_source.discover)
        m_summary->setText(
            QStringLiteral("No pictures in %1 yet: they show as soon as Stormtap stores them.").arg(folder));
    else
        m_summary->setText(QStringLiteral("The fetch list is empty: choose radar sites in Stormtap, or open a "
                                          "folder of pictures: File ▸ Open Folder… (Ctrl+O), or drop it here."));
}

void ViewerWindow::watchDirectory()
{
    const QString directory = m_model.directory();
    if (directory.isEmpty())
        return;
    // A folder that is not there yet (Stormtap has not stored anything) is
    // waited for in the nearest folder above it that is.
    QString watched = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    // Climbs toward the root until a folder exists. If only /data/radar exists, a wanted
    // /data/radar/today is waited for there.
    while (!QFileInfo(watched).isDir() && !QDir(watched).isRoot())
        watched = QFileInfo(watched).absolutePath();
    const QStringList before = m_watcher.directories();
    // Returning early when that folder is already the only one watched avoids re-adding it on
    // every change signal.
    if (before.size() == 1 && before.first() == watched)
        return;
    if (!before.isEmpty())
        m_watcher.removePaths(before);
    // Files watched for broken pictures of a former folder are dropped along with the old folder.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (m_watcher.addPath(watched))
        return;
    // The system's limit of watched folders, most likely: say why nothing new comes.
    const QString message = QStringLiteral("New pictures in %1 cannot be watched for: they show when the viewer is "
                                           "started again.")
                                .arg(QDir::toNativeSeparators(watched));
    // Checking for the message first keeps repeated failures, one per change signal, from stacking
    // copies of the line under the source's own problem.
    if (!m_problem->text().contains(message)) {
        m_problem->setText(m_problem->text().isEmpty() ? message : m_problem->text() + QLatin1Char('\n') + message);
        m_problem->show();
    }
}

void ViewerWindow::onDirectoryChanged()
{
    // Re-watching first moves the watch down to a folder that has just appeared under the watched
    // parent, before the delayed refresh runs.
    watchDirectory();
    if (!m_settle.isActive())
        m_settle.start();
}

void ViewerWindow::openLoop(int row)
{
    // A row that is out of range is ignored.
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_loop->showEntry(m_model.entry(row), m_model.files(row));
    m_pages->setCurrentWidget(m_loop);
    m_loop->setFocus();
}

void ViewerWindow::showOverview()
{
    // Leaving full screen and clearing the entry before switching pages means the overview never
    // shows behind a full-screen or still-filled loop. Index 0 is the overview page added first.
    m_loop->setFullScreen(false);
    m_loop->clearEntry();
    m_pages->setCurrentIndex(0);
    m_overview->setFocus();
}

} // namespace stormtap::viewer
