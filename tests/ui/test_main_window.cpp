/*
 * Tests the main window as a user meets it, from startup with a missing, broken or good SITES.DAT
 * through to the credits and Exit buttons. It covers the design layout, Configure and Retrieve
 * showing their views and refusing each other, and the region options filtering the site list. It
 * also checks that the list survives activation changes and that Retrieve refuses without settings
 * or when another process holds the folder. Each test starts its own window through WindowFixture
 * and checks the recorded messages rather than real boxes.
 */
#include "WindowFixture.h"

#include "store/CollectionLock.h"
#include "ui/RadarSitesPage.h"
#include "ui/RetrievalController.h"
#include "ui/RetrievalScreen.h"
#include "ui/SortedListBox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace stormtap;

namespace {

// Unlike the pages' ThreeSites, this one ends with an end line, which startsWithSortedSiteList
// shows is not read as a site: LastSiteIndex is 2 for three sites.
const QByteArray ThreeSites = "\"KCCC Chicago, IL\",KCCC,2\r\n"
                              "\"Kaaa albany, NY\",KAAA,1\r\n"
                              "\"KBBB Boston, MA\",KBBB,3\r\n"
                              "end\r\n";

// Settings of one round and a fetch list of one entry (a run without one does not start).
const QByteArray OneRound = "\"localhost\"\r\n80\r\n\"\"\r\n\"\"\r\n3\r\n1\r\n1\r\n\"\"\r\n"
                            "\"KCCC\"\r\n\"Chicago, IL    Base Reflectivity\"\r\n0\r\n";

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startsWithMissingSitesFile();
    void installedProgramDirectoryIsNeverWritten();
    void startsWithSortedSiteList();
    void reportsBrokenSitesFileAndStarts();
    void hasTheDesignLayout();
    void configureAndRetrieveSwitchViews();
    void guardsRefuseTheOtherScreen();
    void regionOptionsFilterTheSiteList();
    void laterActivationsKeepTheSiteList();
    void retrieveWithoutSettingsStartsNoRun();
    void retrieveLeavesAFolderAnotherIsWriting();
    void exitAndCredits();
};

void TestMainWindow::startsWithMissingSitesFile()
{
    // No SITES.DAT is written at all; starting makes one and says once why the list is empty.
    WindowFixture fixture(QByteArray(), false);
    QVERIFY(QFileInfo::exists(fixture.dir.filePath("SITES.DAT")));
    QCOMPARE(int(fixture.state.LastSiteIndex), -1);
    QCOMPARE(fixture.find<QListWidget>("List1")->count(), 0);
    // Told once why the list is empty; the next start says nothing.
    QCOMPARE(fixture.messages.size(), size_t(1));
    QVERIFY2(
        fixture.messages[0].text.contains(
            "The site list is empty: " + QDir::toNativeSeparators(fixture.dir.filePath("SITES.DAT")) + " was missing"),
        qPrintable(fixture.messages[0].text));
    fixture.messages.clear();
    // A second start in the same directory finds the file made the first time and shows nothing;
    // it also starts with no entries, no server and a request timeout of 60 seconds.
    fixture.window = startUp(fixture.state, fixture.dir.path());
    QVERIFY(fixture.messages.empty());
    QVERIFY(fixture.state.ProgramDirectory.endsWith(QDir::separator()));
    QCOMPARE(fixture.state.EntryCount, 0);
    QCOMPARE(fixture.state.settings.Server, QString());
    QCOMPARE(fixture.state.RequestTimeoutSeconds, 60);
}

// Installed below a system prefix (the program's folder stands for /usr here),
// a missing SITES.DAT is reported, not made.
void TestMainWindow::installedProgramDirectoryIsNeverWritten()
{
    WindowFixture fixture(ThreeSites);
    QVERIFY(QFile::remove(fixture.dir.filePath("SITES.DAT")));
    fixture.messages.clear();
    // The third argument lists system prefixes; giving the program directory itself makes it count
    // as installed.
    fixture.window = startUp(fixture.state, fixture.dir.path(), {fixture.dir.path()});
    QVERIFY(!QFileInfo::exists(fixture.dir.filePath("SITES.DAT")));
    QCOMPARE(int(fixture.state.LastSiteIndex), -1);
    QCOMPARE(fixture.messages.size(), size_t(1));
    QVERIFY2(fixture.messages[0].text.startsWith(
                 "Cannot read " + QDir::toNativeSeparators(fixture.dir.filePath("SITES.DAT")) +
                 ": there is no such file\nThe program starts with an empty catalogue."),
             qPrintable(fixture.messages[0].text));
    // Not one file is in the directory, so nothing at all was written there.
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files), QStringList{});
}

void TestMainWindow::startsWithSortedSiteList()
{
    WindowFixture fixture(ThreeSites);
    QCOMPARE(int(fixture.state.LastSiteIndex), 2);
    // Sorted without regard to case: Kaaa comes before KBBB, though a by-code comparison would put
    // lowercase a after uppercase B.
    QCOMPARE(lines(fixture.find<QListWidget>("List1")),
             (QStringList{"Kaaa albany, NY", "KBBB Boston, MA", "KCCC Chicago, IL"}));
    QCOMPARE(fixture.window->Command1[0]->font().pointSizeF(), 12.0);
    QCOMPARE(fixture.window->Command1[1]->font().pointSizeF(), 12.0);
}

void TestMainWindow::reportsBrokenSitesFileAndStarts()
{
    // Site 2 has its text but not its other fields, so only the first site is kept (LastSiteIndex
    // 0), and the message names both the file and the place.
    WindowFixture fixture("\"KAAA a\",KAAA,1\r\n\"KBBB b\"\r\n");
    QCOMPARE(int(fixture.state.LastSiteIndex), 0);
    QCOMPARE(fixture.messages.size(), size_t(1));
    QVERIFY(fixture.messages[0].text.contains(fixture.dir.filePath("SITES.DAT")));
    QVERIFY(fixture.messages[0].text.contains("middle of site 2"));
    QVERIFY(fixture.window->isVisible());
}

void TestMainWindow::hasTheDesignLayout()
{
    WindowFixture fixture(ThreeSites);
    frmMain &window = *fixture.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Zavevazor ARIDUR"));
    QCOMPARE(window.size(), QSize(518, 364));
    QCOMPARE(window.Command1[1]->geometry(), QRect(4, 120, 86, 41));
    QCOMPARE(fixture.find<QWidget>("SSTab1")->geometry(), QRect(92, 56, 420, 306));
    // Page positions count from the tab control's corner, strip included, so
    // the Save button sits at 4080 twips inside it.
    QCOMPARE(fixture.find<QPushButton>("SSCommand1(2)")->mapTo(window.SSTab1, QPoint(0, 0)), QPoint(128, 272));
    // At start neither the setup tab nor the retrieval frame shows, boxes 3 to 5 are hidden, and
    // optConfig(8), which shows every site, is chosen.
    QVERIFY(window.SSTab1->isHidden());
    QVERIFY(window.frame1->isHidden());
    for (int i = 3; i < 6; ++i)
        QVERIFY(fixture.find<QCheckBox>(QStringLiteral("cfgCheckNIDS(%1)").arg(i))->isHidden());
    QVERIFY(fixture.find<QRadioButton>("optConfig(8)")->isChecked());
    QVERIFY(fixture.find<QRadioButton>("optFName(1)")->isChecked());
    // Both pictures are loaded yet hidden.
    QVERIFY(!window.Image1->pixmap().isNull());
    QVERIFY(!window.Image2->pixmap().isNull());
    QVERIFY(window.Image1->isHidden() && window.Image2->isHidden());
}

void TestMainWindow::configureAndRetrieveSwitchViews()
{
    WindowFixture fixture(ThreeSites);
    fixture.writeFile("GLAVEN.CFG", OneRound); // Save keeps its server and entry
    frmMain &window = *fixture.window;

    click(window.Command1[0]);
    QVERIFY(window.SSTab1->isVisible());
    click(window.Command1[0]); // again: nothing happens
    QVERIFY(window.SSTab1->isVisible());
    // Each of the four page buttons, in the order 1, 0, 3, 2, must close the page and move focus
    // to Retrieve; the page is opened again before each.
    for (int exitOrSave : {1, 0, 3, 2}) {
        if (!window.SSTab1->isVisible())
            click(window.Command1[0]);
        fixture.find<QLineEdit>("txtConfigSetup(5)")->setText("80"); // Save wants a valid port
        fixture.find<QLineEdit>("txtConfigSetup(6)")
            ->setText(fixture.dir.path() + "/"); // and warns without a usable directory
        click(window.SSCommand1[exitOrSave]);
        QVERIFY(window.SSTab1->isHidden());
        QVERIFY(window.Command1[1]->hasFocus());
    }

    // The retrieval runs on after the Retrieve handler: the checks run while it waits.
    bool stopped = false;
    // Queued before the click, the check runs once the event loop turns, which QTRY_VERIFY does
    // while waiting for stopped; Stop then hides the frame.
    QTimer::singleShot(0, &window, [&] {
        QVERIFY(window.frame1->isVisible());
        QVERIFY(window.frame1->cmdRtrvStop->hasFocus());
        click(window.Command1[1]); // again: nothing happens
        QVERIFY(window.frame1->isVisible());
        click(window.frame1->cmdRtrvStop);
        QVERIFY(window.frame1->isHidden());
        stopped = true;
    });
    click(window.Command1[1]);
    QTRY_VERIFY(stopped);
    QVERIFY(window.frame1->isHidden());
    // None of these steps shows a message.
    QVERIFY(fixture.messages.empty());
}

void TestMainWindow::guardsRefuseTheOtherScreen()
{
    WindowFixture fixture(ThreeSites);
    fixture.writeFile("GLAVEN.CFG", OneRound);
    frmMain &window = *fixture.window;

    click(window.Command1[0]);
    // With the setup page open, Retrieve is refused with a critical message and no run starts.
    click(window.Command1[1]);
    QCOMPARE(fixture.messages.size(), size_t(1));
    QCOMPARE(fixture.messages[0].title, QStringLiteral("ERROR"));
    QCOMPARE(fixture.messages[0].text, QStringLiteral("Close SETUP form first!"));
    QCOMPARE(fixture.messages[0].icon, QMessageBox::Critical);
    QVERIFY(window.frame1->isHidden());

    // Exit closes the page, so the next Retrieve starts a run.
    click(window.SSCommand1[1]);
    // The retrieval runs on after the Retrieve handler: the checks run while it waits.
    bool checked = false;
    QTimer::singleShot(0, &window, [&] {
        click(window.Command1[0]);
        QCOMPARE(fixture.messages.size(), size_t(2));
        QCOMPARE(fixture.messages[1].text, QStringLiteral("Close RETRIEVAL form first!"));
        QVERIFY(window.SSTab1->isHidden());
        QVERIFY(window.frame1->isVisible());

        // The guards hold while the window sits hidden as well.
        window.hide();
        // Hidden, the window refuses Configure the same way, adding a third message.
        click(window.Command1[0]);
        QCOMPARE(fixture.messages.size(), size_t(3));
        checked = true;
        // Stopping ends the run before the test returns.
        click(window.frame1->cmdRtrvStop);
    });
    click(window.Command1[1]);
    QTRY_VERIFY(checked);
}

void TestMainWindow::regionOptionsFilterTheSiteList()
{
    WindowFixture fixture(ThreeSites);
    click(fixture.window->Command1[0]);
    auto *list = fixture.find<QListWidget>("List1");
    // A selected row, to show that a filter change clears the selection.
    list->setCurrentRow(0);

    click(fixture.find<QRadioButton>("optConfig(0)")); // NE: masks 1 and 3
    QCOMPARE(lines(list), (QStringList{"Kaaa albany, NY", "KBBB Boston, MA"}));
    QVERIFY(list->selectedItems().isEmpty());
    // Checking from code filters too; this option keeps the sites whose last field is 3 or 2.
    fixture.find<QRadioButton>("optConfig(1)")->setChecked(true); // from the program, too
    QCOMPARE(lines(list), (QStringList{"KBBB Boston, MA", "KCCC Chicago, IL"}));
    // optConfig(7) keeps none of these sites, and optConfig(8) keeps all three.
    click(fixture.find<QRadioButton>("optConfig(7)"));
    QCOMPARE(list->count(), 0);
    click(fixture.find<QRadioButton>("optConfig(8)"));
    QCOMPARE(list->count(), 3);
}

void TestMainWindow::laterActivationsKeepTheSiteList()
{
    WindowFixture fixture(ThreeSites);
    frmMain &window = *fixture.window;
    click(fixture.find<QRadioButton>("optConfig(0)"));
    auto *list = fixture.find<QListWidget>("List1");
    QCOMPARE(lines(list), (QStringList{"Kaaa albany, NY", "KBBB Boston, MA"}));
    list->setCurrentRow(1);
    // Filter, lines and the selected Boston row must be as set after each of three ways of leaving
    // and regaining activation.
    const auto unchanged = [&] {
        QCOMPARE(lines(list), (QStringList{"Kaaa albany, NY", "KBBB Boston, MA"}));
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems()[0]->text(), QStringLiteral("KBBB Boston, MA"));
        QVERIFY(fixture.find<QRadioButton>("optConfig(0)")->isChecked());
    };

    // Another program's window, then back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    unchanged();

    // A message box of ours, the real one, closed again.
    const MessageHandler recorder = setMessageHandler({});
    showMessage(&window, QMessageBox::Information, "Stormtap", "text");
    setMessageHandler(recorder);
    // showMessage has returned while the box stays open, so openMessageBoxes holds it.
    QCOMPARE(openMessageBoxes().size(), 1);
    QMessageBox *box = openMessageBoxes().first();
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // The box closes after the OK click once events are processed, hence the retry.
    QTRY_VERIFY(openMessageBoxes().isEmpty());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    unchanged();

    // Hidden (as in the tray) and shown again.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    unchanged();
}

void TestMainWindow::retrieveWithoutSettingsStartsNoRun()
{
    WindowFixture fixture(ThreeSites);
    // Without GLAVEN.CFG, Retrieve only explains what to do: no frame, no run, and the file is not
    // made.
    click(fixture.window->Command1[1]);
    QCOMPARE(fixture.messages.size(), size_t(1));
    QVERIFY2(fixture.messages[0].text.startsWith("There is nothing to fetch yet"),
             qPrintable(fixture.messages[0].text));
    QVERIFY(fixture.messages[0].text.contains("Press Configure"));
    QVERIFY(fixture.window->frame1->isHidden());
    QVERIFY(!fixture.window->retrieval()->isRunning());
    QVERIFY(!QFileInfo::exists(fixture.dir.filePath("GLAVEN.CFG")));
}

// Another retrieval (stormtap-fetch, here this process) stores pictures in the
// folder, reached through a link: Retrieve says who, and fetches nothing.
void TestMainWindow::retrieveLeavesAFolderAnotherIsWriting()
{
    WindowFixture fixture(ThreeSites);
    QVERIFY(QDir(fixture.dir.path()).mkdir("images"));
    QVERIFY(QFile::link(fixture.dir.filePath("images"), fixture.dir.filePath("linked")));
    QByteArray config = OneRound;
    // The empty image directory before the KCCC entry becomes the link's path, so Retrieve reaches
    // the folder through the link.
    config.replace("\"\"\r\n\"KCCC\"", "\"" + QFile::encodeName(fixture.dir.filePath("linked/")) + "\"\r\n\"KCCC\"");
    fixture.writeFile("GLAVEN.CFG", config);
    CollectionLock other;
    // This process takes the folder's lock under its real path, as another retrieval would.
    QCOMPARE(other.take(fixture.dir.filePath("images")), CollectionLock::Held);

    click(fixture.window->Command1[1]);
    QTRY_COMPARE(fixture.messages.size(), size_t(1));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The message names the holder's process id and the directory as configured, through the link.
    QVERIFY2(fixture.messages[0].text.contains("(process " + pid + ") is already storing pictures in " +
                                               fixture.dir.filePath("linked/")),
             qPrintable(fixture.messages[0].text));
    QVERIFY(fixture.window->frame1->isHidden());
    QVERIFY(!fixture.window->retrieval()->isRunning());

    // Once the other has ended, Retrieve runs, holding the folder itself.
    other.release();
    click(fixture.window->Command1[1]);
    QVERIFY(fixture.window->retrieval()->isRunning());
    // While it runs, Retrieve holds the folder, so another take is refused; after Stop the lock is
    // free again, and no further message appears.
    QCOMPARE(other.take(fixture.dir.filePath("images")), CollectionLock::HeldByAnother);
    click(fixture.window->frame1->cmdRtrvStop);
    QVERIFY(!fixture.window->retrieval()->isRunning());
    QCOMPARE(other.take(fixture.dir.filePath("images")), CollectionLock::Held);
    QCOMPARE(fixture.messages.size(), size_t(1));
}

void TestMainWindow::exitAndCredits()
{
    WindowFixture fixture(ThreeSites);
    // The credits box has a title and three lines of text.
    click(fixture.window->SSCommand2);
    QCOMPARE(fixture.messages.size(), size_t(1));
    QCOMPARE(fixture.messages[0].title, QStringLiteral("Stormtap V1.0x"));
    QCOMPARE(fixture.messages[0].text.count('\n'), 2);
    QVERIFY(!fixture.exited);
    // cmdExit calls exitProcess, which the fixture replaced so that it only sets exited.
    click(fixture.window->cmdExit);
    QVERIFY(fixture.exited);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
