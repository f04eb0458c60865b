/*
 * Drives a ViewerWindow through its overview of tiles and its loop view. Each slot builds a window
 * over a temporary folder of small GIFs, acts with simulated keys, clicks, wheel, drag and drop,
 * and checks the model, labels, status bar and saved files. init runs before every slot: it drops
 * the last window, clears the viewer's settings and writes four pictures dated a minute apart.
 * startWindow then shows a window over three entries and waits until every tile has its picture.
 * Settings go to a folder of the test's, so remembered values can be checked by building a fresh
 * window within one slot. Save and folder dialogs are replaced by lambdas that record the proposal
 * and answer with a chosen path.
 */
#include "CollectionModel.h"
#include "FrameCanvas.h"
#include "LargeGif.h"
#include "LoopView.h"
#include "OverviewView.h"
#include "Pictures.h"
#include "ViewerSettings.h"
#include "ViewerWindow.h"

#include "LoopControls.h"
#include "TimeText.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <gif_lib.h>

using namespace stormtap::viewer;

namespace {

// The events of a double click as a window system sends them: press, release,
// then the double click and its release. (QTest's own double click spaces its
// events so far apart here that no view takes them for one.)
void doubleClick(QWidget *widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QMouseEvent press(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // A final release after the double click, as a window system sends it.
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace

// QtTest runs the private slots in declaration order and calls init before each one.
class TestViewerWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void overviewHasOneTilePerEntry();
    void onlyTilesInViewHoldPictures();
    void newPictureAppearsInTheOverview();
    void brokenNewestPictureShowsTheOneBefore();
    void tileOpensItsLoop_data();
    void tileOpensItsLoop();
    void loopKeepsOrderAndSkipsBrokenPictures();
    void loopKeys();
    void newPictureJoinsTheOpenLoop();
    void longLoopTakesTheNewestPictures();
    void loopIsSavedAsAnimatedGif_data();
    void loopIsSavedAsAnimatedGif();
    void loopIsSavedInTheOrderItPlays_data();
    void loopIsSavedInTheOrderItPlays();
    void saveDialogsOpenInTheFolderLastSavedTo_data();
    void saveDialogsOpenInTheFolderLastSavedTo();
    void zoomAndPanStayWhileThePictureChanges();
    void largePicturesAreDecodedAtTheDrawnSize();
    void cutShortPictureIsNamedInBothViews();
    void folderIsOpenedFromTheWindow_data();
    void folderIsOpenedFromTheWindow();
    void saveFailureIsShown();
    void frameIsSavedAsPng();
    void problemOnTheWayIsShown();
    void folderMadeLaterIsShown();
    void timelineAndKeysLandOnTheirFrame();
    void rockingPlaysForwardThenBack();
    void fullScreenIsLeftWithEscape();
    void framesSurviveAResizeWithoutDecoding();
    void timesSayTheirZone();
    void tileSizeChangesAndIsRemembered();
    void filterNarrowsTheTiles_data();
    void filterNarrowsTheTiles();
    void pictureNamedOnStartShowsItsEntry();
    void labelsShowHiddenCharactersEscaped_data();
    void labelsShowHiddenCharactersEscaped();
    void deletedFolderIsSaid();

private:
    // Files are dated rather than written at different moments. The date is baseTime plus the
    // given minutes, and the tests expect that date back as the stored time and as frame times.
    void write(const QString &name, const QByteArray &bytes, int minutes)
    {
        writeFileAt(m_images->filePath(name), bytes, baseTime().addSecs(60 * minutes));
    }
    void startWindow();
    QModelIndex tile(int row) const { return m_window->model()->index(row); }
    // Looks a control up by object name. A missing control ends the whole run with qFatal, rather
    // than giving the test a null pointer.
    template <typename T> T *find(const QString &name) const
    {
        T *widget = m_window->findChild<T *>(name);
        if (!widget)
            qFatal("no control named %s", qPrintable(name));
        return widget;
    }
    void openLoopOf(int row);

    // Lives for the whole run, since initTestCase points the settings path at it once.
    QTemporaryDir m_config;
    // Replaced in init, so every slot starts with its own picture folder.
    std::unique_ptr<QTemporaryDir> m_images;
    std::unique_ptr<ViewerWindow> m_window;
};

void TestViewerWindow::initTestCase()
{
    // The viewer's own settings go to a folder of the test's.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
}

void TestViewerWindow::init()
{
    // The last slot's window goes first, before its settings are cleared and its folder is
    // replaced.
    m_window.reset();
    viewerSettings().clear();
    m_images = std::make_unique<QTemporaryDir>();
    // KENX gets pictures at minutes 1 and 2, and KENXanb one at minute 3. stranger.gif, at minute
    // 4, matches none of the entries startWindow sets up.
    write(QStringLiteral("KENX1.gif"), gifPicture(Qt::red), 1);
    write(QStringLiteral("KENX2.gif"), gifPicture(Qt::green), 2);
    write(QStringLiteral("KENXanb_0812.gif"), gifPicture(Qt::blue), 3);
    write(QStringLiteral("stranger.gif"), gifPicture(Qt::yellow), 4);
}

void TestViewerWindow::startWindow()
{
    CollectionSource source;
    source.directory = m_images->path();
    // Three entries. KOKX has no picture in the folder, so its tile starts empty.
    source.entries = {{QStringLiteral("KENX"), QStringLiteral("Albany, NY Base Reflectivity")},
                      {QStringLiteral("KENXanb"), QStringLiteral("Albany, NY Base Velocity")},
                      {QStringLiteral("KOKX"), QStringLiteral("New York City, NY Base Reflectivity")}};
    m_window = std::make_unique<ViewerWindow>(source);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Tiles get their pictures after the window shows, so the test waits instead of reading them
    // at once.
    QTRY_VERIFY(m_window->model()->allPicturesLoaded());
}

void TestViewerWindow::openLoopOf(int row)
{
    m_window->overview()->setCurrentIndex(tile(row));
    // Return on the current tile, the way a user opens it by key.
    QTest::keyClick(m_window->overview(), Qt::Key_Return);
    QTRY_VERIFY(m_window->loop()->isVisible());
    // Frames load after the loop view appears, so their count is awaited separately.
    QTRY_VERIFY(m_window->loop()->frameCount() > 0);
}

void TestViewerWindow::overviewHasOneTilePerEntry()
{
    startWindow();
    // One tile per configured entry, whether or not it has pictures.
    QCOMPARE(m_window->model()->rowCount(), 3);
    QCOMPARE(find<QLabel>(QStringLiteral("summaryLabel"))->text(),
             QStringLiteral("3 entries in %1").arg(QDir::toNativeSeparators(m_images->path())));
    QCOMPARE(tile(0).data(Qt::DisplayRole).toString(), QStringLiteral("Albany, NY Base Reflectivity"));
    // The newest picture, scaled once to the tile's picture area.
    const QImage newest = tile(0).data(CollectionModel::PictureRole).value<QImage>();
    QVERIFY(!newest.isNull());
    const QSize area = m_window->overview()->pictureSize();
    // Scaling to fit keeps the shape, so one side fills the area and the other side is no larger.
    QVERIFY(newest.width() == area.width() || newest.height() == area.height());
    QCOMPARE(QColor(newest.pixel(newest.width() / 2, newest.height() / 2)), QColor(Qt::green));
    // 120 s is KENX2's minute 2: the stored time is that of the newest picture.
    QCOMPARE(tile(0).data(CollectionModel::StoredRole).toDateTime(), baseTime().addSecs(120));
    // KENX counts only KENX1 and KENX2. KENXanb_0812.gif counts for KENXanb alone, although its
    // name starts with KENX.
    QCOMPARE(tile(0).data(CollectionModel::FileCountRole).toInt(), 2);
    QCOMPARE(tile(1).data(CollectionModel::FileCountRole).toInt(), 1);
    QCOMPARE(tile(2).data(CollectionModel::NoteRole).toString(), QStringLiteral("No picture yet"));
    QVERIFY(tile(2).data(CollectionModel::PictureRole).value<QImage>().isNull());

    // The tiles follow the window's width.
    const int columns = m_window->overview()->viewport()->width() / m_window->overview()->gridSize().width();
    m_window->resize(m_window->width() / 2, m_window->height());
    QTRY_VERIFY(m_window->overview()->viewport()->width() / m_window->overview()->gridSize().width() < columns);
    // After the resize the model follows the view's new picture size and reloads, so the new
    // images are awaited before they are measured.
    QTRY_COMPARE(m_window->model()->pictureSize(), m_window->overview()->pictureSize());
    QTRY_VERIFY(m_window->model()->allPicturesLoaded());
    const QImage rescaled = tile(0).data(CollectionModel::PictureRole).value<QImage>();
    QVERIFY(rescaled.width() == m_window->model()->pictureSize().width() ||
            rescaled.height() == m_window->model()->pictureSize().height());
}

void TestViewerWindow::onlyTilesInViewHoldPictures()
{
    CollectionSource source;
    source.directory = m_images->path();
    const QByteArray picture = gifPicture(Qt::red);
    // Far more tiles than fit in a 900x700 window, to show that only tiles near the view keep
    // images.
    constexpr int Entries = 300;
    for (int i = 0; i < Entries; ++i) {
        // Zero-padded prefixes K000 to K299, each with one picture dated a minute after the one
        // before.
        const QString prefix = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        write(prefix + QStringLiteral("1.gif"), picture, i);
        source.entries.push_back({prefix, prefix});
    }
    m_window = std::make_unique<ViewerWindow>(source);
    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(m_window->model()->allPicturesLoaded());
    CollectionModel *model = m_window->model();
    OverviewView *overview = m_window->overview();
    const QRect view = overview->viewport()->rect();
    int held = 0;
    for (int row = 0; row < Entries; ++row) {
        // Every tile that touches the viewport must hold its picture. Tiles out of view may hold
        // one too, but fewer than a quarter in all.
        if (overview->visualRect(tile(row)).intersects(view))
            QVERIFY2(model->holdsPicture(row), qPrintable(QString::number(row)));
        held += model->holdsPicture(row) ? 1 : 0;
    }
    QVERIFY2(held < Entries / 4, qPrintable(QString::number(held)));
    // The last tile, far below the first screen, holds nothing yet.
    QVERIFY(!model->holdsPicture(Entries - 1));

    // Scrolled to the end: the last tiles load, the first let theirs go.
    overview->scrollToBottom();
    QTRY_VERIFY(model->holdsPicture(Entries - 1));
    QTRY_VERIFY(model->allPicturesLoaded());
    // After scrolling to the end, the first tile has let its picture go.
    QVERIFY(!model->holdsPicture(0));
    for (int row = 0; row < Entries; ++row) {
        if (overview->visualRect(tile(row)).intersects(view))
            QVERIFY2(model->holdsPicture(row), qPrintable(QString::number(row)));
    }
}

void TestViewerWindow::newPictureAppearsInTheOverview()
{
    startWindow();
    QVERIFY(tile(2).data(CollectionModel::PictureRole).value<QImage>().isNull());
    // Stormtap writes beside and renames, as here; a rotation renames too.
    write(QStringLiteral("KOKX1.gif.part"), gifPicture(Qt::cyan), 10);
    // Only the rename gives the folder a KOKX1.gif, so the tile must react to a rename and not
    // only to a write.
    QVERIFY(QFile::rename(m_images->filePath(QStringLiteral("KOKX1.gif.part")),
                          m_images->filePath(QStringLiteral("KOKX1.gif"))));
    QTRY_VERIFY(!tile(2).data(CollectionModel::PictureRole).value<QImage>().isNull());
    // Minute 10 is 600 s after baseTime.
    QCOMPARE(tile(2).data(CollectionModel::StoredRole).toDateTime(), baseTime().addSecs(600));
    QCOMPARE(tile(2).data(CollectionModel::NoteRole).toString(), QString());

    write(QStringLiteral("KENX3.gif"), gifPicture(Qt::magenta), 11);
    QTRY_COMPARE(tile(0).data(CollectionModel::FileCountRole).toInt(), 3);
    // Minute 11 is 660 s. The count and the time can change before the new image is decoded, so
    // the image is read only after allPicturesLoaded.
    QTRY_COMPARE(tile(0).data(CollectionModel::StoredRole).toDateTime(), baseTime().addSecs(660));
    QTRY_VERIFY(m_window->model()->allPicturesLoaded());
    const QImage newest = tile(0).data(CollectionModel::PictureRole).value<QImage>();
    QCOMPARE(QColor(newest.pixel(newest.width() / 2, newest.height() / 2)), QColor(Qt::magenta));

    // Every picture of an entry gone: it says so again.
    QVERIFY(QFile::remove(m_images->filePath(QStringLiteral("KENXanb_0812.gif"))));
    QTRY_COMPARE(tile(1).data(CollectionModel::NoteRole).toString(), QStringLiteral("No picture yet"));
}

void TestViewerWindow::brokenNewestPictureShowsTheOneBefore()
{
    const QByteArray whole = gifPicture(Qt::blue);
    // KENX3, half written at minute 3, and KENX4, an HTML page at minute 4, are the two newest
    // pictures, and both are broken.
    write(QStringLiteral("KENX3.gif"), whole.left(whole.size() / 2), 3);
    write(QStringLiteral("KENX4.gif"), "<html>Not found</html>", 4);
    startWindow();
    // The newest whole picture, with what is wrong with the newest one.
    const QImage shown = tile(0).data(CollectionModel::PictureRole).value<QImage>();
    QVERIFY(!shown.isNull());
    // Green is KENX2 at minute 2, the newest picture that decodes.
    QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::green));
    QCOMPARE(tile(0).data(CollectionModel::StoredRole).toDateTime(), baseTime().addSecs(120));
    // The note names the newest file and its problem, even while an older picture is shown.
    QCOMPARE(tile(0).data(CollectionModel::NoteRole).toString(), QStringLiteral("KENX4.gif: not a GIF"));
    // Broken files still count: two whole and two broken.
    QCOMPARE(tile(0).data(CollectionModel::FileCountRole).toInt(), 4);

    // Written whole at last, the newest shows.
    write(QStringLiteral("KENX4.gif"), whole, 5);
    QTRY_COMPARE(tile(0).data(CollectionModel::NoteRole).toString(), QString());
    const QImage newest = tile(0).data(CollectionModel::PictureRole).value<QImage>();
    QCOMPARE(QColor(newest.pixel(newest.width() / 2, newest.height() / 2)), QColor(Qt::blue));
    QCOMPARE(tile(0).data(CollectionModel::StoredRole).toDateTime(), baseTime().addSecs(300));

    // No whole picture at all: the tile says what is wrong with the newest.
    write(QStringLiteral("KOKX1.gif"), "GIF89a", 6);
    QTRY_COMPARE(tile(2).data(CollectionModel::NoteRole).toString(), QStringLiteral("KOKX1.gif: cut short"));
    QVERIFY(tile(2).data(CollectionModel::PictureRole).value<QImage>().isNull());
}

void TestViewerWindow::tileOpensItsLoop_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("double click") << false;
    QTest::newRow("Enter") << true;
}

void TestViewerWindow::tileOpensItsLoop()
{
    QFETCH(bool, byKey);
    startWindow();
    OverviewView *overview = m_window->overview();
    if (byKey) {
        overview->setFocus();
        QTest::keyClick(overview, Qt::Key_Right); // from the first tile to the second
        QCOMPARE(overview->currentIndex().row(), 1);
        QTest::keyClick(overview, Qt::Key_Return);
    } else {
        const QPoint centre = overview->visualRect(tile(1)).center();
        // Double-clicks the centre of the second tile on the viewport, where the view takes its
        // mouse events.
        doubleClick(overview->viewport(), centre);
    }
    LoopView *loop = m_window->loop();
    QTRY_VERIFY(loop->isVisible());
    QCOMPARE(loop->prefix(), QStringLiteral("KENXanb"));
    // KENXanb has one picture, so the loop has one frame.
    QTRY_COMPARE(loop->frameCount(), 1);
    QCOMPARE(find<QLabel>(QStringLiteral("loopTitle"))->text(), QStringLiteral("Albany, NY Base Velocity"));
    QVERIFY(find<QLabel>(QStringLiteral("frameLabel"))->text().contains(QStringLiteral("KENXanb_0812.gif")));

    QTest::keyClick(loop, Qt::Key_Escape);
    QTRY_VERIFY(overview->isVisible());
    QVERIFY(!loop->isVisible());
    // Its pictures are let go: only the overview's stay in memory.
    QCOMPARE(loop->frameCount(), 0);
    QVERIFY(!loop->isPlaying());
}

void TestViewerWindow::loopKeepsOrderAndSkipsBrokenPictures()
{
    const QByteArray good = gifPicture(Qt::white);
    write(QStringLiteral("KENX9.gif"), good, 0); // the oldest despite its number
    // Half written at minute 5 and an HTML page at minute 6: both are left out of the frames.
    write(QStringLiteral("KENX3.gif"), good.left(good.size() / 2), 5);
    write(QStringLiteral("KENX4.gif"), "<html>Not found</html>", 6);
    // The newest, at minute 7. Frames follow the dates, not the names, so KENX9 at minute 0 comes
    // first.
    write(QStringLiteral("KENX_0812.gif"), good, 7);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    QTRY_COMPARE(loop->frameCount(), 4);
    QStringList order;
    for (int i = 0; i < loop->frameCount(); ++i)
        order << loop->frameFile(i).name;
    // init's KENX1 and KENX2, at minutes 1 and 2, fall in between.
    QCOMPARE(order, (QStringList{"KENX9.gif", "KENX1.gif", "KENX2.gif", "KENX_0812.gif"}));
    const QLabel *skipped = find<QLabel>(QStringLiteral("skippedLabel"));
    // Skipped files are listed in date order, each with its problem.
    QCOMPARE(skipped->text(), QStringLiteral("Skipped: KENX3.gif (cut short), KENX4.gif (not a GIF)"));
    QVERIFY(skipped->isVisible());
    // The overview's tile of the entry shows the newest picture that is whole.
    QCOMPARE(tile(0).data(CollectionModel::NoteRole).toString(), QString());
}

void TestViewerWindow::loopKeys()
{
    write(QStringLiteral("KENX3.gif"), gifPicture(Qt::blue), 3);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    // KENX1, KENX2 and KENX3 make three frames, and the loop plays as soon as it opens.
    QCOMPARE(loop->frameCount(), 3);
    QVERIFY(loop->isPlaying());
    auto *play = find<QPushButton>(QStringLiteral("playButton"));
    QCOMPARE(play->text(), QStringLiteral("Pause"));

    // It plays: frames follow in order and come round again.
    loop->setFramesPerSecond(20);
    QSignalSpy shown(loop, &LoopView::frameShown);
    QTRY_VERIFY(shown.count() >= 4);
    for (int i = 1; i < shown.count(); ++i)
        QCOMPARE(shown[i][0].toInt(), (shown[i - 1][0].toInt() + 1) % 3);
    QCOMPARE(loop->frameDelayMs(0), 50);
    // The last frame waits the dwell time, or one frame's time if the dwell is shorter.
    QCOMPARE(loop->frameDelayMs(2), qMax(50, loop->dwellMs())); // the newest is held

    QTest::keyClick(loop, Qt::Key_Space);
    QVERIFY(!loop->isPlaying());
    QCOMPARE(play->text(), QStringLiteral("Play"));
    // Space paused the loop, so only the keys move the frame now.
    const int at = loop->currentFrame();
    QTest::keyClick(loop, Qt::Key_Right);
    QCOMPARE(loop->currentFrame(), (at + 1) % 3);
    QTest::keyClick(loop, Qt::Key_Left);
    QTest::keyClick(loop, Qt::Key_Left);
    // Right and then two Lefts is one step back from at, which mod 3 is at+2. From 0: Right gives
    // 1, Left 0, Left 2.
    QCOMPARE(loop->currentFrame(), (at + 2) % 3);
    const QString label = find<QLabel>(QStringLiteral("frameLabel"))->text();
    // The label counts frames from 1.
    QVERIFY2(label.startsWith(QStringLiteral("Frame %1 of 3").arg(loop->currentFrame() + 1)), qPrintable(label));
    QVERIFY(label.contains(loop->frameFile(loop->currentFrame()).name));

    QTest::keyClick(loop, Qt::Key_Up);
    QCOMPARE(loop->framesPerSecond(), 20); // the fastest
    QTest::keyClick(loop, Qt::Key_Down);
    // Down lowers the speed by one frame a second.
    QCOMPARE(loop->framesPerSecond(), 19);
    QCOMPARE(find<QLabel>(QStringLiteral("speedLabel"))->text(), QStringLiteral("19 frames/s"));
    loop->setFramesPerSecond(1);
    // One frame a second uses the singular.
    QCOMPARE(find<QLabel>(QStringLiteral("speedLabel"))->text(), QStringLiteral("1 frame/s"));
    loop->setFramesPerSecond(19);

    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(loop->isPlaying());
    // Stepping forward by the button pauses playback.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("forwardButton")), Qt::LeftButton);
    QVERIFY(!loop->isPlaying());
}

void TestViewerWindow::newPictureJoinsTheOpenLoop()
{
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    // KENX1 and KENX2 only.
    QCOMPARE(loop->frameCount(), 2);
    // A picture dated minute 9 joins the open loop as its last frame.
    write(QStringLiteral("KENX3.gif"), gifPicture(Qt::blue), 9);
    QTRY_COMPARE(loop->frameCount(), 3);
    QCOMPARE(loop->frameFile(2).name, QStringLiteral("KENX3.gif"));

    // A rotation: file 1 goes, 2 and 3 move down, the new one is file 3.
    QVERIFY(QFile::remove(m_images->filePath(QStringLiteral("KENX1.gif"))));
    // A rename keeps each file's date, so KENX1 now dates from minute 2 and KENX2 from minute 9.
    QVERIFY(QFile::rename(m_images->filePath(QStringLiteral("KENX2.gif")),
                          m_images->filePath(QStringLiteral("KENX1.gif"))));
    QVERIFY(QFile::rename(m_images->filePath(QStringLiteral("KENX3.gif")),
                          m_images->filePath(QStringLiteral("KENX2.gif"))));
    write(QStringLiteral("KENX3.gif"), gifPicture(Qt::cyan), 12);
    // The new file 3 is waited for by its date, minute 12 or 720 s, because its name was already
    // in the loop.
    QTRY_COMPARE(loop->frameFile(loop->frameCount() - 1).written, baseTime().addSecs(720));
    QStringList order;
    for (int i = 0; i < loop->frameCount(); ++i)
        order << loop->frameFile(i).name;
    // Names and dates now agree: minutes 2, 9 and 12.
    QCOMPARE(order, (QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif"}));
}

void TestViewerWindow::longLoopTakesTheNewestPictures()
{
    // A day of time-stamp names, cut short: five more than a loop takes.
    const int written = LoopChoice().count + 5;
    const QByteArray picture = gifPicture(Qt::white);
    for (int i = 0; i < written; ++i)
        write(QStringLiteral("KOKX_%1.gif").arg(1000 + i), picture, 10 + i);
    startWindow();
    openLoopOf(2);
    LoopView *loop = m_window->loop();
    QTRY_COMPARE(loop->frameCount(), LoopChoice().count);
    // The five oldest, KOKX_1000 to KOKX_1004, are dropped, so the first frame is the sixth one
    // written.
    QCOMPARE(loop->frameFile(0).name, QStringLiteral("KOKX_1005.gif"));
    QCOMPARE(loop->frameFile(loop->frameCount() - 1).name, QStringLiteral("KOKX_%1.gif").arg(1000 + written - 1));
    const QLabel *leftOut = find<QLabel>(QStringLiteral("leftOutLabel"));
    QVERIFY(leftOut->isVisible());
    QCOMPARE(leftOut->text(), QStringLiteral("The newest %1 of %2 pictures: the older ones are left out.")
                                  .arg(LoopChoice().count)
                                  .arg(written));

    // A loop that fits says nothing of it.
    QTest::keyClick(loop, Qt::Key_Escape);
    // KENX's two pictures fit, so the label hides.
    openLoopOf(0);
    QVERIFY(!leftOut->isVisible());
}

void TestViewerWindow::loopIsSavedAsAnimatedGif_data()
{
    QTest::addColumn<bool>("timeOnFrames");
    QTest::newRow("with each frame's time") << true;
    QTest::newRow("pictures only") << false;
}

void TestViewerWindow::loopIsSavedAsAnimatedGif()
{
    QFETCH(bool, timeOnFrames);
    // Large enough for the time's band to leave the middle free.
    write(QStringLiteral("KENX1.gif"), gifPicture(Qt::red, QSize(400, 300)), 1);
    write(QStringLiteral("KENX2.gif"), gifPicture(Qt::green, QSize(400, 300)), 2);
    write(QStringLiteral("KENX3.gif"), gifPicture(Qt::blue, QSize(400, 300)), 3);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    // Paused, so the speed and dwell set next decide the saved delays.
    QTest::keyClick(loop, Qt::Key_Space);
    // 5 frames a second is 200 ms a frame, and the newest frame is held for 2500 ms.
    loop->setFramesPerSecond(5);
    loop->setDwellMs(2500);
    auto *timeBox = find<QCheckBox>(QStringLiteral("timeOnFramesBox"));
    QVERIFY(timeBox->isChecked()); // on unless the user ticks it off
    if (!timeOnFrames)
        timeBox->click();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("albany.gif"));
    QString suggested;
    // Stands in for the save dialog: it records the proposed name and answers with path.
    loop->askSavePath = [&](QWidget *, const QString &proposal) {
        suggested = proposal;
        return path;
    };
    QTest::mouseClick(find<QPushButton>(QStringLiteral("saveLoopButton")), Qt::LeftButton);
    // The proposal is named after the entry's prefix.
    QVERIFY(suggested.endsWith(QStringLiteral("KENX-loop.gif")));
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("Saved the loop (3 frames) to %1").arg(QDir::toNativeSeparators(path)));

    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 3);
    // -1: Qt reads the saved file as repeating forever.
    QCOMPARE(reader.loopCount(), -1);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const QImage frame = reader.read();
        QCOMPARE(reader.nextImageDelay(), loop->frameDelayMs(i)); // of the frame just read
        // Sampled a third of the way down, above where the time is drawn.
        QCOMPARE(QColor(frame.pixel(frame.width() / 2, frame.height() / 3)), colours[i]);
        // The time's band in the lower left corner, or the bare picture there.
        const QColor corner(frame.pixel(frame.height() / 24 + 4, frame.height() - frame.height() / 24 - 4));
        // The corner keeps the picture's colour only when no time is drawn there.
        QCOMPARE(corner == colours[i], !timeOnFrames);
    }

    // giflib's reading: the speed and the hold that played, the endless repeat block.
    int code = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(path).constData(), &code);
    QVERIFY(gif);
    QCOMPARE(DGifSlurp(gif), GIF_OK);
    QCOMPARE(gif->ImageCount, 3);
    // In hundredths: 200 ms is 20, and the held newest frame's 2500 ms is 250.
    const QList<int> delays{20, 20, 250};
    bool loopsForever = false;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control;
        QCOMPARE(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        QCOMPARE(control.DelayTime, delays[i]);
        const SavedImage &image = gif->SavedImages[i];
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock &block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                loopsForever = image.ExtensionBlocks[e + 1].Bytes[1] == 0 && image.ExtensionBlocks[e + 1].Bytes[2] == 0;
        }
    }
    QVERIFY(loopsForever);
    DGifCloseFile(gif, &code);
}

void TestViewerWindow::loopIsSavedInTheOrderItPlays_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("rock");
    QTest::addColumn<QList<int>>("order"); // the saved frames' pictures, 1 the oldest
    QTest::newRow("rock off: forward") << 4 << false << QList<int>{1, 2, 3, 4};
    // Rocking plays back without repeating 4 and 1 at the turns, so four pictures save as six
    // frames.
    QTest::newRow("rock on: forward, then back without the turning frames")
        << 4 << true << QList<int>{1, 2, 3, 4, 3, 2};
    // With two frames the way back adds nothing, so they save as they are.
    QTest::newRow("rock with two frames") << 2 << true << QList<int>{1, 2};
    QTest::newRow("rock with one frame") << 1 << true << QList<int>{1};
}

void TestViewerWindow::loopIsSavedInTheOrderItPlays()
{
    QFETCH(int, pictures);
    QFETCH(bool, rock);
    QFETCH(QList<int>, order);
    // init's KENX1 and KENX2 are removed, so the entry holds exactly the pictures written here.
    QVERIFY(QFile::remove(m_images->filePath(QStringLiteral("KENX1.gif"))));
    QVERIFY(QFile::remove(m_images->filePath(QStringLiteral("KENX2.gif"))));
    for (int i = 1; i <= pictures; ++i)
        write(QStringLiteral("KENX%1.gif").arg(i), gifPicture(QColor::fromHsv(i * 60, 255, 255)), i);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    QCOMPARE(loop->frameCount(), pictures);
    QTest::keyClick(loop, Qt::Key_Space);
    loop->setFramesPerSecond(5);
    loop->setDwellMs(2500);
    find<QCheckBox>(QStringLiteral("timeOnFramesBox"))->click(); // the bare pictures, to compare
    if (rock)
        find<QCheckBox>(QStringLiteral("rockBox"))->click();
    // The rock box sets the loop controls' rock mode.
    QCOMPARE(loop->controls()->rock(), rock);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("albany.gif"));
    loop->askSavePath = [&](QWidget *, const QString &) { return path; };
    QTest::mouseClick(find<QPushButton>(QStringLiteral("saveLoopButton")), Qt::LeftButton);
    // The saved frame count, in the singular for one. Four pictures rocked save six frames.
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("Saved the loop (%1 %2) to %3")
                 .arg(order.size())
                 .arg(order.size() == 1 ? QStringLiteral("frame") : QStringLiteral("frames"),
                      QDir::toNativeSeparators(path)));

    // Frame by frame: the picture that plays there, held as long as it plays
    // (the newest for the hold, once a round).
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), order.size());
    for (int k = 0; k < order.size(); ++k) {
        const QImage frame = reader.read();
        QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
        // order counts from 1 and frame indexes from 0.
        const int index = order[k] - 1;
        QCOMPARE(reader.nextImageDelay(), loop->frameDelayMs(index)); // of the frame just read
        const QImage source(m_images->filePath(QStringLiteral("KENX%1.gif").arg(order[k])));
        // With no time drawn, the frames equal their pictures pixel for pixel once both are RGB32.
        QCOMPARE(frame.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
    }
}

void TestViewerWindow::saveDialogsOpenInTheFolderLastSavedTo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("otherButton");
    QTest::newRow("loop as GIF") << QStringLiteral("saveLoopButton") << QStringLiteral("saveFrameButton");
    QTest::newRow("frame as PNG") << QStringLiteral("saveFrameButton") << QStringLiteral("saveLoopButton");
}

void TestViewerWindow::saveDialogsOpenInTheFolderLastSavedTo()
{
    QFETCH(QString, button);
    QFETCH(QString, otherButton);
    QString proposal;
    QString answer; // empty: the dialog is cancelled
    const auto ask = [&](QWidget *, const QString &suggested) {
        proposal = suggested;
        return answer;
    };
    const auto openLoop = [&] {
        startWindow();
        openLoopOf(0);
        m_window->loop()->askSavePath = ask;
        m_window->loop()->askFramePath = ask;
    };
    // Where the dialog of that button opens, answered with `saveTo` (empty: cancelled).
    const auto startFolder = [&](const QString &which, const QString &saveTo = QString()) {
        proposal.clear();
        answer = saveTo;
        QTest::mouseClick(find<QPushButton>(which), Qt::LeftButton);
        // Only the proposal's folder matters, not its file name.
        return QFileInfo(proposal).absolutePath();
    };
    // cleanPath keeps the comparison free of doubled or trailing separators.
    const QString home = QDir::cleanPath(QDir::homePath());
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("saved"));
    QVERIFY(QDir().mkpath(folder));

    openLoop();
    QCOMPARE(startFolder(button), home); // the first time
    // The dialog opens before the save, so it still proposes HOME. The save then makes folder the
    // one to remember.
    QCOMPARE(startFolder(button, folder + QStringLiteral("/picture")), home);
    QVERIFY(QFile::exists(folder + QStringLiteral("/picture")));
    QCOMPARE(startFolder(button), folder);
    QCOMPARE(startFolder(otherButton), home); // each kind keeps its own
    // A save that fails leaves the folder that worked.
    QCOMPARE(startFolder(button, out.filePath(QStringLiteral("gone/picture"))), folder);
    // The failed save is reported in the status bar.
    QVERIFY(m_window->statusBar()->currentMessage().startsWith(QStringLiteral("Cannot write")));
    QCOMPARE(startFolder(button), folder);

    // Kept in the viewer's settings for the next start.
    m_window.reset();
    openLoop();
    QCOMPARE(startFolder(button), folder);
    // A folder since removed: HOME again.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(startFolder(button), home);
}

void TestViewerWindow::zoomAndPanStayWhileThePictureChanges()
{
    write(QStringLiteral("KENX1.gif"), gifPicture(Qt::red, QSize(400, 300)), 1);
    write(QStringLiteral("KENX2.gif"), gifPicture(Qt::green, QSize(400, 300)), 2);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    FrameCanvas *canvas = loop->canvas();
    QTest::keyClick(loop, Qt::Key_Space); // paused
    // A point off the centre, so zooming about it differs from zooming about the middle.
    const QPoint at(canvas->width() / 3, canvas->height() / 3);
    const QPointF under = canvas->picturePointAt(at);
    // A vertical angle delta of 240 is two wheel notches of 120.
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    QVERIFY(canvas->zoom() > 1.5);
    // Zoomed about the pointer: the same point of the picture is under it.
    QVERIFY(qAbs(canvas->picturePointAt(at).x() - under.x()) < 1e-6);
    QVERIFY(qAbs(canvas->picturePointAt(at).y() - under.y()) < 1e-6);

    // A drag moves the picture with the pointer.
    const QPointF centre = canvas->viewCentre();
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    // Moved 40 left and 20 up, built by hand so that it carries the held left button.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(-40, -20), canvas->mapToGlobal(at + QPoint(-40, -20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(-40, -20));
    // Dragging the picture up and left brings its right and lower parts into view, so the centre
    // grows in x and y.
    QVERIFY(canvas->viewCentre().x() > centre.x());
    QVERIFY(canvas->viewCentre().y() > centre.y());

    // Stepping and playing keep zoom and place.
    const double zoom = canvas->zoom();
    const QPointF place = canvas->viewCentre();
    // Two steps and some playing at 20 frames a second change the picture, but must leave zoom and
    // centre alone.
    QTest::keyClick(loop, Qt::Key_Right);
    QTest::keyClick(loop, Qt::Key_Right);
    loop->setFramesPerSecond(20);
    QSignalSpy shown(loop, &LoopView::frameShown);
    QTest::keyClick(loop, Qt::Key_Space);
    QTRY_VERIFY(shown.count() >= 3);
    QCOMPARE(canvas->zoom(), zoom);
    QCOMPARE(canvas->viewCentre(), place);

    QTest::keyClick(loop, Qt::Key_Minus);
    QVERIFY(canvas->zoom() < zoom);
    QTest::keyClick(loop, Qt::Key_Plus);
    // Minus and then Plus lands back on the same zoom, within rounding.
    QVERIFY(qAbs(canvas->zoom() - zoom) < 1e-9);
    // 0 resets the view: zoom 1, and the centre at the middle, given as fractions of the picture.
    QTest::keyClick(loop, Qt::Key_0);
    QCOMPARE(canvas->zoom(), 1.0);
    QCOMPARE(canvas->viewCentre(), QPointF(0.5, 0.5));
}

void TestViewerWindow::largePicturesAreDecodedAtTheDrawnSize()
{
    // A 5000 square becomes KENX's newest picture.
    write(QStringLiteral("KENX3.gif"), largeGif(QSize(5000, 5000)), 3);
    startWindow();
    const QImage tilePicture = tile(0).data(CollectionModel::PictureRole).value<QImage>();
    const QSize area = m_window->overview()->pictureSize();
    // The tile's picture never exceeds the tile's picture area.
    QVERIFY(tilePicture.width() <= area.width() && tilePicture.height() <= area.height());
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    QTRY_COMPARE(loop->frameCount(), 3);
    // The canvas in device pixels: the size a frame is drawn at.
    const QSize drawn = loop->canvas()->size() * loop->canvas()->devicePixelRatioF();
    // Frame 2 is the newest, the large picture.
    const QImage frame = loop->model()->frameImage(2);
    QVERIFY2(frame.width() <= drawn.width() && frame.height() <= drawn.height(),
             qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
    // Scaled to fit, so one side matches the drawn size.
    QVERIFY(frame.width() == drawn.width() || frame.height() == drawn.height());
}

void TestViewerWindow::cutShortPictureIsNamedInBothViews()
{
    // Its image data stops early, yet it ends in the trailer byte.
    const QByteArray busy = busyGifPicture();
    // Half the data, followed by the trailer byte ';'.
    write(QStringLiteral("KENX3.gif"), busy.left(busy.size() / 2) + ';', 3);
    startWindow();
    QCOMPARE(tile(0).data(CollectionModel::NoteRole).toString(), QStringLiteral("KENX3.gif: cut short"));
    openLoopOf(0);
    // Only KENX1 and KENX2 become frames.
    QCOMPARE(m_window->loop()->frameCount(), 2);
    QCOMPARE(find<QLabel>(QStringLiteral("skippedLabel"))->text(), QStringLiteral("Skipped: KENX3.gif (cut short)"));
}

void TestViewerWindow::folderIsOpenedFromTheWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("File, Open Folder") << "menu";
    QTest::newRow("Ctrl+O") << "key";
    QTest::newRow("a folder dropped") << "drop folder";
    QTest::newRow("a picture dropped") << "drop picture";
}

void TestViewerWindow::folderIsOpenedFromTheWindow()
{
    QFETCH(QString, how);
    CollectionSource nothing; // started from the menu, nothing set up
    m_window = std::make_unique<ViewerWindow>(nothing);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Stormtap Viewer"));
    int asked = 0;
    // Stands in for the folder dialog and counts how often it is asked.
    m_window->askFolder = [&](QWidget *) {
        ++asked;
        return m_images->path();
    };
    if (how == QLatin1String("menu")) {
        find<QAction>(QStringLiteral("openFolderAction"))->trigger();
    } else if (how == QLatin1String("key")) {
        // Ctrl+O, the shortcut of the same action.
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    } else {
        const QString dropped =
            how == QLatin1String("drop folder") ? m_images->path() : m_images->filePath(QStringLiteral("KENX2.gif"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        const QPoint at = m_window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        // The drag must be accepted on entering, or no drop would follow.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &drop);
    }
    // The menu and the key ask once. A drop names its own folder and asks nothing.
    QCOMPARE(asked, how.startsWith(QLatin1String("drop")) ? 0 : 1);
    const QString folder = QDir::cleanPath(m_images->path());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Stormtap Viewer — %1").arg(QDir::toNativeSeparators(folder)));
    // Found from the picture names in it, and shown.
    QTRY_COMPARE(m_window->model()->rowCount(), 2);
    QCOMPARE(m_window->model()->entry(0).prefix, QStringLiteral("KENX"));
    QTRY_VERIFY(!tile(0).data(CollectionModel::PictureRole).value<QImage>().isNull());
    // Kept for the next start, and offered again.
    QCOMPARE(lastFolder(), folder);
    QCOMPARE(recentFolders(), QStringList{folder});

    // Something that is no file is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &enter);
    // Plain text is refused as soon as it enters.
    QVERIFY(!enter.isAccepted());
}

void TestViewerWindow::saveFailureIsShown()
{
    startWindow();
    openLoopOf(0);
    QTemporaryDir out;
    // The folder gone does not exist, so the save must fail.
    const QString path = out.filePath(QStringLiteral("gone/albany.gif"));
    m_window->loop()->askSavePath = [&](QWidget *, const QString &) { return path; };
    QTest::mouseClick(find<QPushButton>(QStringLiteral("saveLoopButton")), Qt::LeftButton);
    const QString message = m_window->statusBar()->currentMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Cannot write %1: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(message));
    // The failure leaves nothing at the path.
    QVERIFY(!QFile::exists(path));
}

void TestViewerWindow::frameIsSavedAsPng()
{
    write(QStringLiteral("KENX1.gif"), gifPicture(Qt::red, QSize(400, 300)), 1);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    QTest::keyClick(loop, Qt::Key_Space);
    // Stepping back by the current index lands on frame 0.
    loop->step(-loop->currentFrame()); // the first, red one
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("frame.png"));
    QString suggested;
    loop->askFramePath = [&](QWidget *, const QString &proposal) {
        suggested = proposal;
        return path;
    };
    QTest::mouseClick(find<QPushButton>(QStringLiteral("saveFrameButton")), Qt::LeftButton);
    // The proposal takes the picture's name with a .png ending.
    QVERIFY(suggested.endsWith(QStringLiteral("KENX1.png")));
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("Saved frame 1 to %1").arg(QDir::toNativeSeparators(path)));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage frame = reader.read();
    // Even with the time drawn on it, the saved frame keeps the frame's size.
    QCOMPARE(frame.size(), loop->model()->frameImage(0).size());
    QCOMPARE(QColor(frame.pixel(frame.width() / 2, frame.height() / 3)), QColor(Qt::red));

    // Without the time: the picture itself, pixel for pixel at its own size.
    find<QCheckBox>(QStringLiteral("timeOnFramesBox"))->click();
    // The same path is overwritten, this time with the bare picture.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("saveFrameButton")), Qt::LeftButton);
    const QImage source(m_images->filePath(QStringLiteral("KENX1.gif")));
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));

    // The folder does not exist, so this save fails.
    m_window->loop()->askFramePath = [&](QWidget *, const QString &) { return out.filePath("gone/frame.png"); };
    QTest::mouseClick(find<QPushButton>(QStringLiteral("saveFrameButton")), Qt::LeftButton);
    QVERIFY(m_window->statusBar()->currentMessage().startsWith(
        QStringLiteral("Cannot write %1: ").arg(QDir::toNativeSeparators(out.filePath("gone/frame.png")))));
}

void TestViewerWindow::problemOnTheWayIsShown()
{
    CollectionSource source;
    // A problem found while reading the setup, with no folder and no entries.
    source.problem = QStringLiteral("Cannot use /x/GLAVEN.CFG: entry 2 is cut short: it lacks its product index.");
    m_window = std::make_unique<ViewerWindow>(source);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QLabel *problem = find<QLabel>(QStringLiteral("problemLabel"));
    QVERIFY(problem->isVisible());
    // Shown word for word.
    QCOMPARE(problem->text(), source.problem);
    QCOMPARE(m_window->model()->rowCount(), 0);
    // With no entries, the summary says the fetch list is empty.
    QVERIFY(find<QLabel>(QStringLiteral("summaryLabel"))->text().startsWith(QStringLiteral("The fetch list is empty")));
}

void TestViewerWindow::folderMadeLaterIsShown()
{
    CollectionSource source;
    // The folder does not exist yet when the window starts.
    source.directory = m_images->filePath(QStringLiteral("later/images"));
    source.entries = {{QStringLiteral("KENX"), QStringLiteral("Albany, NY Base Reflectivity")}};
    m_window = std::make_unique<ViewerWindow>(source);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(tile(0).data(CollectionModel::NoteRole).toString(), QStringLiteral("No picture yet"));

    // The folder is made afterwards with a picture in it, and the window notices it and loads the
    // tile.
    QVERIFY(QDir(m_images->path()).mkpath(QStringLiteral("later/images")));
    writeFileAt(m_images->filePath(QStringLiteral("later/images/KENX1.gif")), gifPicture(Qt::red), baseTime());
    QTRY_VERIFY(!tile(0).data(CollectionModel::PictureRole).value<QImage>().isNull());
    QCOMPARE(find<QLabel>(QStringLiteral("summaryLabel"))->text(),
             QStringLiteral("1 entry in %1").arg(QDir::toNativeSeparators(source.directory)));
}

void TestViewerWindow::timelineAndKeysLandOnTheirFrame()
{
    // KENX3 to KENX6, dated minutes 5 to 8, follow init's two pictures, giving six frames.
    for (int i = 3; i <= 6; ++i)
        write(QStringLiteral("KENX%1.gif").arg(i), gifPicture(QColor::fromHsv(i * 40, 255, 255)), i + 2);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    QCOMPARE(loop->frameCount(), 6);
    auto *timeline = find<QSlider>(QStringLiteral("timelineSlider"));
    // Six frames: slider values 0 to 5.
    QCOMPARE(timeline->maximum(), 5);

    // Dragging shows the frame under the handle at once, and pauses.
    timeline->setSliderDown(true);
    timeline->setSliderPosition(3);
    QCOMPARE(loop->currentFrame(), 3);
    QVERIFY(!loop->isPlaying());
    timeline->setSliderPosition(1);
    QCOMPARE(loop->currentFrame(), 1);
    // Released on frame 1, the label shows that frame's time in local time.
    timeline->setSliderDown(false);
    QCOMPARE(find<QLabel>(QStringLiteral("timelineLabel"))->text(),
             timeText(loop->frameFile(1).time(), TimeZoneChoice::Local));

    // Each key and the frame it must land on, applied in turn from wherever the last key left the
    // loop.
    const struct {
        Qt::Key key;
        int frame;
    } keys[] = {{Qt::Key_End, 5},   {Qt::Key_Left, 4}, {Qt::Key_Home, 0},
                {Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 5}};
    // The last Left, from frame 0, wraps round to frame 5.
    for (const auto &[key, frame] : keys) {
        QTest::keyClick(loop, key);
        QCOMPARE(loop->currentFrame(), frame);
        QCOMPARE(timeline->value(), frame); // the handle follows
    }
    QVERIFY(!loop->isPlaying());
    QTest::keyClick(loop, Qt::Key_Space);
    // Space starts the loop again.
    QVERIFY(loop->isPlaying());
}

void TestViewerWindow::rockingPlaysForwardThenBack()
{
    write(QStringLiteral("KENX3.gif"), gifPicture(Qt::blue), 3);
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    // The rock setting is stored as soon as the box is ticked.
    find<QCheckBox>(QStringLiteral("rockBox"))->click();
    QVERIFY(viewerSettings().value(LoopSettingKeys::Rock).toBool());
    // With no dwell the newest frame is not held, so the first six frames give the plain order.
    loop->setDwellMs(0);
    // Playback starts from frame 0, so the first frame shown is 1.
    loop->goTo(0);
    loop->setFramesPerSecond(20);
    QSignalSpy shown(loop, &LoopView::frameShown);
    loop->setPlaying(true);
    QTRY_VERIFY(shown.count() >= 6);
    QList<int> order;
    for (int i = 0; i < 6; ++i)
        order << shown[i][0].toInt();
    // Forward to 2, back to 0, then forward again, with each end shown once per turn.
    QCOMPARE(order, (QList<int>{1, 2, 1, 0, 1, 2}));
}

void TestViewerWindow::fullScreenIsLeftWithEscape()
{
    startWindow();
    openLoopOf(0);
    LoopView *loop = m_window->loop();
    // F11 puts the loop in full screen, and the window follows.
    QTest::keyClick(loop, Qt::Key_F11);
    QVERIFY(loop->isFullScreen());
    QTRY_VERIFY(m_window->isFullScreen());
    QVERIFY(!m_window->menuBar()->isVisible());
    QVERIFY(find<QSlider>(QStringLiteral("timelineSlider"))->isVisible());
    // The timeline stays while the menu bar and the save buttons hide.
    QVERIFY(!find<QPushButton>(QStringLiteral("saveLoopButton"))->isVisible());

    // Escape leaves full screen first, and only then the loop.
    QTest::keyClick(loop, Qt::Key_Escape);
    QVERIFY(!loop->isFullScreen());
    QTRY_VERIFY(!m_window->isFullScreen());
    QVERIFY(m_window->menuBar()->isVisible());
    QVERIFY(loop->isVisible());
    QTest::keyClick(loop, Qt::Key_Escape);
    QVERIFY(m_window->overview()->isVisible());
}

void TestViewerWindow::framesSurviveAResizeWithoutDecoding()
{
    startWindow();
    openLoopOf(0);
    LoopModel *model = m_window->loop()->model();
    // The cache key identifies the image data, so the same key later means the frame was not
    // decoded again.
    const qint64 first = model->frameImage(0).cacheKey();
    QCOMPARE(model->frameImage(0).size(), QSize(40, 30)); // the pictures' own size
    // framesReady would signal a fresh decode.
    QSignalSpy decoded(model, &LoopModel::framesReady);
    m_window->resize(m_window->width() * 3 / 4, m_window->height() * 3 / 4);
    const QSize drawn = m_window->loop()->canvas()->size();
    QTRY_COMPARE(m_window->loop()->canvas()->size(), drawn);
    // What the resize asks of the model once it has settled.
    model->setPictureSize(drawn * 2);
    // A new picture size leaves frames at their own size, so no loading starts.
    QVERIFY(!model->isLoading());
    QCOMPARE(decoded.count(), 0);
    QCOMPARE(model->frameImage(0).cacheKey(), first);
}

void TestViewerWindow::timesSayTheirZone()
{
    startWindow();
    openLoopOf(0);
    const QLabel *frameLabel = find<QLabel>(QStringLiteral("frameLabel"));
    // Home shows KENX1, dated minute 1.
    QTest::keyClick(m_window->loop(), Qt::Key_Home);
    QVERIFY2(frameLabel->text().contains(QStringLiteral(" local")), qPrintable(frameLabel->text()));
    find<QAction>(QStringLiteral("utcTimesAction"))->trigger();
    // baseTime plus 60 s in UTC to the minute, followed by " UTC".
    const QString utc = baseTime().addSecs(60).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + " UTC";
    QVERIFY2(frameLabel->text().contains(utc), qPrintable(frameLabel->text()));
    QCOMPARE(find<QLabel>(QStringLiteral("timelineLabel"))->text(), utc);

    // Kept for the next window.
    m_window.reset();
    // The new window reads the UTC choice back from the settings.
    startWindow();
    QVERIFY(find<QAction>(QStringLiteral("utcTimesAction"))->isChecked());
    QCOMPARE(m_window->timeZone(), TimeZoneChoice::Utc);
}

void TestViewerWindow::tileSizeChangesAndIsRemembered()
{
    startWindow();
    OverviewView *overview = m_window->overview();
    const int width = overview->tileWidth();
    QCOMPARE(width, OverviewView::DefaultTileWidth);
    // Ctrl+Minus shrinks the tiles and Ctrl+Plus grows them.
    QTest::keyClick(overview, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(overview->tileWidth() < width);
    QTest::keyClick(overview, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(overview, Qt::Key_Plus, Qt::ControlModifier);
    const int larger = overview->tileWidth();
    QVERIFY(larger > width);
    // The grid and the model's picture size follow the new width after a moment.
    QTRY_VERIFY(overview->gridSize().width() >= larger);
    QTRY_COMPARE(m_window->model()->pictureSize(), overview->pictureSize());
    // Twenty more steps reach the largest width and stop there.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(overview, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(overview->tileWidth(), OverviewView::LargestTileWidth);

    m_window.reset();
    startWindow();
    // The width carries over to a new window through the settings.
    QCOMPARE(m_window->overview()->tileWidth(), OverviewView::LargestTileWidth);
}

void TestViewerWindow::filterNarrowsTheTiles_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("prefixes");
    // Only KENXanb's prefix contains xan.
    QTest::newRow("part of a prefix") << "xan" << QStringList{"KENXanb"};
    // Display text matches in any case, giving both Albany entries.
    QTest::newRow("display text, any case") << "albany" << QStringList{"KENX", "KENXanb"};
    // KOKX's prefix lacks york, but its display text has it.
    QTest::newRow("display text only") << "york" << QStringList{"KOKX"};
    QTest::newRow("nothing holds it") << "Miami" << QStringList{};
    // Only blanks count as no filter.
    QTest::newRow("blank: everything") << "  " << QStringList{"KENX", "KENXanb", "KOKX"};
}

void TestViewerWindow::filterNarrowsTheTiles()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, prefixes);
    startWindow();
    // Ctrl+F puts the focus in the filter field.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    auto *filter = find<QLineEdit>(QStringLiteral("filterField"));
    QVERIFY(filter->hasFocus());
    QTest::keyClicks(filter, typed);
    QStringList shown;
    // The model's rows are the filtered entries, in order.
    for (int row = 0; row < m_window->model()->rowCount(); ++row)
        shown << m_window->model()->entry(row).prefix;
    QCOMPARE(shown, prefixes);
    QTRY_VERIFY(m_window->model()->allPicturesLoaded());
    // KOKX has no picture, so only the other entries' tiles are checked for one.
    if (!prefixes.isEmpty() && prefixes.first() != QLatin1String("KOKX"))
        QVERIFY(!tile(0).data(CollectionModel::PictureRole).value<QImage>().isNull());
    // The shown tiles open their own loops.
    if (prefixes == QStringList{"KENXanb"}) {
        openLoopOf(0);
        QCOMPARE(m_window->loop()->prefix(), QStringLiteral("KENXanb"));
    }
}

void TestViewerWindow::pictureNamedOnStartShowsItsEntry()
{
    CollectionSource source;
    source.directory = m_images->path();
    // No entries are given, so they are found from the file names in the folder.
    source.discover = true;
    m_window = std::make_unique<ViewerWindow>(source);
    // Asked before the window shows; the tile is selected once the entries are found.
    m_window->showPictureEntry(m_images->filePath(QStringLiteral("KENXanb_0812.gif")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->overview()->currentIndex().data(CollectionModel::PrefixRole).toString(),
                 QStringLiteral("KENXanb"));
}

void TestViewerWindow::labelsShowHiddenCharactersEscaped_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("shown");
    // A line break shows as a backslash and n.
    QTest::newRow("a line break") << QStringLiteral("AB\nCD") << QStringLiteral("AB\\nCD");
    // A direction override shows as its code point.
    QTest::newRow("right-to-left override") << QStringLiteral("AB\u202ECD") << QStringLiteral("AB\\u202ECD");
    QTest::newRow("a tab") << QStringLiteral("A\tB") << QStringLiteral("A\\tB");
    // Letters outside ASCII are not escaped.
    QTest::newRow("plain letters stay") << QStringLiteral("KÖLN") << QStringLiteral("KÖLN");
}

void TestViewerWindow::labelsShowHiddenCharactersEscaped()
{
    QFETCH(QString, prefix);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    // The prefix is written into the file name, so discovery makes it the entry's prefix.
    writeFileAt(folder.filePath(prefix + QStringLiteral("1.gif")), gifPicture(Qt::red), baseTime());
    CollectionSource source;
    source.directory = folder.path();
    source.discover = true;
    m_window = std::make_unique<ViewerWindow>(source);
    m_window->show();
    QTRY_COMPARE(m_window->model()->rowCount(), 1);
    QCOMPARE(tile(0).data(Qt::DisplayRole).toString(), shown);
    // The tooltip ends with the escaped file name.
    QVERIFY(tile(0).data(Qt::ToolTipRole).toString().endsWith(shown + QStringLiteral("1.gif")));
}

void TestViewerWindow::deletedFolderIsSaid()
{
    const QString folder = m_images->filePath(QStringLiteral("radar"));
    QVERIFY(QDir().mkpath(folder));
    writeFileAt(folder + QStringLiteral("/KENX1.gif"), gifPicture(Qt::red), baseTime());
    CollectionSource source;
    source.directory = folder;
    source.discover = true;
    m_window = std::make_unique<ViewerWindow>(source);
    m_window->show();
    QTRY_COMPARE(m_window->model()->rowCount(), 1);
    // The folder goes while the window is open.
    QVERIFY(QDir(folder).removeRecursively());
    const QLabel *summary = find<QLabel>(QStringLiteral("summaryLabel"));
    QTRY_COMPARE(summary->text(), QStringLiteral("%1 is gone: it was deleted or moved. Its pictures show again when "
                                                 "it is back.")
                                      .arg(QDir::toNativeSeparators(folder)));
    // With its folder gone, the entry is dropped.
    QCOMPARE(m_window->model()->rowCount(), 0);

    // Back again, it shows again.
    QVERIFY(QDir().mkpath(folder));
    // The folder is made again with one picture.
    writeFileAt(folder + QStringLiteral("/KENX1.gif"), gifPicture(Qt::red), baseTime());
    QTRY_COMPARE(m_window->model()->rowCount(), 1);
    // The folder's return is told once its changes have settled, which may
    // come after its first entries are read.
    QTRY_COMPARE(summary->text(), QStringLiteral("1 entry in %1").arg(QDir::toNativeSeparators(folder)));
}

QTEST_MAIN(TestViewerWindow)
#include "test_viewer_window.moc"
