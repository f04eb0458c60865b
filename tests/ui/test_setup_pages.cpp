/*
 * Tests the two pages of the configuration screen, the Setup page and the Radar Sites page,
 * through the widgets a user would touch. Screen writes a GLAVEN.CFG made with the page_files
 * helpers, opens the screen with Command1[0] and switches to the requested page. Its helpers find
 * widgets by their indexed object names and save with the SSCommand1 button of the given index.
 * Each test then compares fields, sliders, product boxes, the fetch list List2, the settings and
 * selections held in window state, the messages the fixture collected and the saved bytes. Exit
 * (SSCommand1[1] on the Setup page, SSCommand1[3] on the Radar Sites page) closes without writing,
 * and every Configure reloads from the file.
 */
#include "PageFiles.h"
#include "WindowFixture.h"
#include "pictures/Naming.h"

#include "ui/ConfigController.h"
#include "ui/RadarSitesPage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QtTest>

using namespace stormtap;

namespace {

using namespace page_files;

// Types any text, letters outside ASCII included, one key event per character.
void type(QWidget *widget, const QString &text)
{
    // Key_unknown with the character as the event text lets the field insert any letter, such as
    // "ü" or "Ł", whichever key would make it.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Builds the object name of one control in an array: indexed("sldConfig", 1) gives "sldConfig(1)".
QString indexed(const char *name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

// The started window with the configuration screen open on one page.
struct Screen : WindowFixture {
    // A null config writes no file, so first-run settings load. The tests open page 0 for the
    // Setup page and page 1 for Radar Sites.
    explicit Screen(const QByteArray &config = QByteArray(), int page = 0) : WindowFixture(ThreeSites)
    {
        if (!config.isNull())
            writeFile(QStringLiteral("GLAVEN.CFG"), config);
        configure();
        window->SSTab1->tabs->setCurrentIndex(page);
    }
    void configure() { click(window->Command1[0]); }
    QLineEdit *field(int i) const { return find<QLineEdit>(indexed("txtConfigSetup", i)); }
    QSlider *slider(int i) const { return find<QSlider>(indexed("sldConfig", i)); }
    // The six product boxes, indexed 0 to 5 in product order.
    QCheckBox *box(int i) const { return find<QCheckBox>(indexed("cfgCheckNIDS", i)); }
    // The "Infinite" box beside the rounds slider.
    QCheckBox *infinite() const { return find<QCheckBox>("Check1"); }
    QPushButton *add() const { return find<QPushButton>("cmdConfigAdd"); }
    QListWidget *list2() const { return find<QListWidget>("List2"); }
    QByteArray config() const { return readFile(dir.filePath("GLAVEN.CFG")); }
    // Clicks the List1 line with exactly that text inside the viewport, as a user would, so the
    // selection handlers run. The test fails if there is not exactly one such line or it does not
    // end up selected.
    void selectSite(const QString &line)
    {
        auto *list = find<QListWidget>("List1");
        const QList<QListWidgetItem *> items = list->findItems(line, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
        QVERIFY(items[0]->isSelected());
    }
    // Checked and enabled, one letter per box: "x" checked and disabled, "v"
    // ticked, "-" free, "." unchecked and disabled.
    QString boxes() const
    {
        // For example, "x-x---" means products 0 and 2 are already in the fetch list and the other
        // four can be ticked.
        QString states;
        for (int i = 0; i < 6; ++i)
            states += box(i)->isChecked() ? (box(i)->isEnabled() ? 'v' : 'x') : (box(i)->isEnabled() ? '-' : '.');
        return states;
    }
    // Index 0 is Save on the Setup page and 2 on the Radar Sites page.
    void save(int index = 0) { click(find<QPushButton>(indexed("SSCommand1", index))); }
};

} // namespace

// Each private slot is one QTest test; the _data slots fill the rows of the test with the same
// name.
class TestSetupPages : public QObject {
    Q_OBJECT
private slots:
    void fillShowsTheFile();
    void fillHandlesRounds_data();
    void fillHandlesRounds();
    void slidersFollowTheUser();
    void infiniteChecksAndClears();
    void namingOptionsEnableStartWith();
    void startWithNumbersTheEntries();
    void archiveNamingAndMoreSettingsAreSavedBeside();
    void daysKeptMustBeANumber();
    void imageDirectoryEndsWithSeparator_data();
    void imageDirectoryEndsWithSeparator();
    void savesWhatWasTypedAndReadsItBack();
    void exitWritesNothing();
    void saveRefusals_data();
    void saveRefusals();
    void brokenFileKeepsWhatIsHeld();
    void selectingASiteShowsItsProducts();
    void addPutsTickedProductsInProductOrder();
    void addAfterTheSelectionWasEmptiedDoesNothing();
    void clearEmptiesTheFetchList();
    void addedFlagOutlivesExitAndIsSaved();
    void hiddenProductsStayInTheFile();
    void firstRunStartsWithRunnableSettings();
    void boxesShowTheFlagsAfterEveryLoad();
    void unknownSiteEntriesSurviveConfigureAndSave();
    void fullAddressIsAddedSavedAndReadBack();
    void emptyAndRelativeImageDirectory();
    void disabledControlsLookDisabled();
    void passwordShowsStars();
    void returnAndEnterPressTheFocusedButton_data();
    void returnAndEnterPressTheFocusedButton();
    void captionsAreNotCovered();
};

// header() with one Velocity entry: every Setup field, the refresh slider, the fetch list and the
// selection read into state must show the file, with no message.
void TestSetupPages::fillShowsTheFile()
{
    Screen screen(header() + ChicagoVelocity);
    QCOMPARE(screen.field(0)->text(), QStringLiteral("radar.example"));
    QCOMPARE(screen.field(1)->text(), QStringLiteral("me"));
    QCOMPARE(screen.field(2)->text(), QStringLiteral("secret"));
    QCOMPARE(screen.field(2)->echoMode(), QLineEdit::Password);
    QCOMPARE(screen.field(3)->text(), QStringLiteral("15 Minutes"));
    QCOMPARE(screen.field(5)->text(), QStringLiteral("8080"));
    QCOMPARE(screen.field(6)->text(), imageDirectory());
    QCOMPARE(screen.slider(0)->value(), 15);
    QCOMPARE(lines(screen.list2()), QStringList{"Chicago, IL    Base Velocity"});
    // The labels are padded with spaces to a column, which lines up only in a fixed-pitch font.
    QVERIFY(QFontInfo(screen.list2()->font()).fixedPitch());
    QCOMPARE(screen.state.EntryCount, qint16(1));
    // The Velocity entry sets product 1 of the first site.
    QCOMPARE(screen.state.Sites[0].ProductChosen[1], quint8(1));
    QVERIFY(screen.messages.empty());
}

void TestSetupPages::fillHandlesRounds_data()
{
    // Columns: the refresh and rounds lines written; an unsaved tick of Infinite; the slider
    // positions, rounds field text and Infinite state expected; and the held LoopCount.
    QTest::addColumn<QByteArray>("refresh");
    QTest::addColumn<QByteArray>("rounds");
    QTest::addColumn<bool>("infiniteBefore"); // an unsaved tick of "Infinite"
    QTest::addColumn<int>("refreshSlider");
    QTest::addColumn<int>("loopSlider");
    QTest::addColumn<QString>("loopField");
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<int>("loopCount");

    QTest::newRow("20 rounds") << QByteArray("3") << QByteArray("20") << false << 3 << 20 << "20" << false << 20;
    QTest::newRow("20 rounds while Infinite is checked")
        << QByteArray("60") << QByteArray("20") << true << 60 << 20 << "20" << false << 20;
    // 30000 rounds is shown as endless: Infinite ticked, an empty rounds field and the loop slider
    // at its top, 100.
    QTest::newRow("endless") << QByteArray("15") << QByteArray("30000") << false << 15 << 100 << "" << true << 30000;
    QTest::newRow("endless while Infinite is checked")
        << QByteArray("15") << QByteArray("30000") << true << 15 << 100 << "" << true << 30000;
    // With the stale tick, 200 rounds still shows Infinite, yet LoopCount keeps 200, so Save
    // writes 200 back.
    QTest::newRow("200 rounds while Infinite is checked keeps 200")
        << QByteArray("15") << QByteArray("200") << true << 15 << 100 << "" << true << 200;
    // The sliders clamp to their ranges, 90 to 60 and 0 to 1, while the field and the held values
    // keep the file's numbers.
    QTest::newRow("outside the ranges, values kept")
        << QByteArray("90") << QByteArray("0") << false << 60 << 1 << "0" << false << 0;
    // Below the ranges: refresh 1 puts the slider at 3 and rounds -5 at 1, and the field shows
    // "-5".
    QTest::newRow("below the ranges, values kept")
        << QByteArray("1") << QByteArray("-5") << false << 3 << 1 << "-5" << false << -5;
}

// Ticks Infinite, exits so the tick never reaches the file, then writes the row's file and
// reconfigures: every control must come from the new file, and Save must write it back unchanged.
void TestSetupPages::fillHandlesRounds()
{
    QFETCH(QByteArray, refresh);
    QFETCH(QByteArray, rounds);
    QFETCH(bool, infiniteBefore);
    QFETCH(int, refreshSlider);
    QFETCH(int, loopSlider);
    QFETCH(QString, loopField);
    QFETCH(bool, infinite);
    QFETCH(int, loopCount);

    Screen screen(header("20"));
    if (infiniteBefore)
        click(screen.infinite());
    click(screen.window->SSCommand1[1]); // Exit: the tick is not saved
    screen.writeFile("GLAVEN.CFG", header(rounds, refresh));
    screen.configure();

    QCOMPARE(screen.slider(0)->value(), refreshSlider);
    QCOMPARE(screen.field(3)->text(), QString::fromLatin1(refresh) + " Minutes");
    // RefreshMinutes is a double; it must equal the number the file line parses to, even where the
    // slider was clamped.
    QCOMPARE(screen.state.settings.RefreshMinutes, refresh.toDouble());
    QCOMPARE(screen.slider(1)->value(), loopSlider);
    QCOMPARE(screen.field(4)->text(), loopField);
    QCOMPARE(screen.infinite()->isChecked(), infinite);
    QCOMPARE(screen.slider(1)->isEnabled(), !infinite);
    QCOMPARE(screen.field(4)->isEnabled(), !infinite);
    QCOMPARE(int(screen.state.settings.LoopCount), loopCount);
    screen.save();
    // Byte for byte, so values outside the slider ranges are never clamped on disk.
    QCOMPARE(screen.config(), header(rounds, refresh));
}

void TestSetupPages::slidersFollowTheUser()
{
    Screen screen(header());
    QSlider *refresh = screen.slider(0);
    refresh->setFocus();
    QTest::keyClick(refresh, Qt::Key_Home);
    QTest::keyClick(refresh, Qt::Key_PageUp); // large step 5
    QTest::keyClick(refresh, Qt::Key_PageUp);
    QTest::keyClick(refresh, Qt::Key_Right); // small step 1
    QTest::keyClick(refresh, Qt::Key_Right);
    // Home gives 3, two PageUp steps of 5 give 13, two Right steps of 1 give 15.
    QCOMPARE(screen.state.settings.RefreshMinutes, 15.0);
    QCOMPARE(screen.field(3)->text(), QStringLiteral("15 Minutes"));

    QSlider *loops = screen.slider(1);
    loops->setFocus();
    QTest::keyClick(loops, Qt::Key_End);
    QTest::keyClick(loops, Qt::Key_PageDown); // large step 10
    // End gives 100, and one PageDown step of 10 gives 90.
    QCOMPARE(screen.state.settings.LoopCount, qint16(90));
    QCOMPARE(screen.field(4)->text(), QStringLiteral("90"));

    // Minimum, maximum and tick spacing of each slider.
    QCOMPARE((QList<int>{refresh->minimum(), refresh->maximum(), refresh->tickInterval()}), (QList<int>{3, 60, 6}));
    QCOMPARE((QList<int>{loops->minimum(), loops->maximum(), loops->tickInterval()}), (QList<int>{1, 100, 5}));
}

void TestSetupPages::infiniteChecksAndClears()
{
    Screen screen(header());
    // Each check runs twice, once for a user click and once for setChecked from code, so the
    // handler must follow the checked state however it changes.
    for (bool byClick : {true, false}) {
        auto toggle = [&](bool checked) {
            if (byClick)
                click(screen.infinite());
            else
                screen.infinite()->setChecked(checked);
        };
        // Ticked: rounds field empty and disabled, slider at 100 and disabled, LoopCount 30000.
        toggle(true);
        QCOMPARE(screen.field(4)->text(), QString());
        QVERIFY(!screen.field(4)->isEnabled());
        QCOMPARE(screen.slider(1)->value(), 100);
        QVERIFY(!screen.slider(1)->isEnabled());
        QCOMPARE(screen.state.settings.LoopCount, qint16(30000));
        // Unticked: rounds come back as the slider's 100, not as an earlier count.
        toggle(false);
        QCOMPARE(screen.field(4)->text(), QStringLiteral("100"));
        QVERIFY(screen.field(4)->isEnabled());
        QCOMPARE(screen.slider(1)->value(), 100);
        QVERIFY(screen.slider(1)->isEnabled());
        QCOMPARE(screen.state.settings.LoopCount, qint16(100));
    }
}

void TestSetupPages::namingOptionsEnableStartWith()
{
    // Mode 7 from the file shows Sequential checked, while NamingMode keeps 7 until a button is
    // clicked.
    Screen screen(header("20", "15", "7")); // a mode from a hand-edited file
    auto *timeStamp = screen.find<QRadioButton>("optFName(0)");
    auto *sequential = screen.find<QRadioButton>("optFName(1)");
    auto *start = screen.find<QLineEdit>("txtStart");
    auto *label = screen.find<QLabel>("lblStart");
    QVERIFY(sequential->isChecked());
    QCOMPARE(screen.state.settings.NamingMode, quint8(7));
    QVERIFY(start->isEnabled() && label->isEnabled());

    // The Start with field and its label are enabled only with Sequential; each click stores that
    // button's mode.
    click(timeStamp);
    QCOMPARE(screen.state.settings.NamingMode, quint8(0));
    QVERIFY(!start->isEnabled() && !label->isEnabled());
    click(sequential);
    QCOMPARE(screen.state.settings.NamingMode, quint8(1));
    QVERIFY(start->isEnabled() && label->isEnabled());

    // Exit, then load mode 0: Time stamp is checked and Start with is disabled again.
    click(screen.window->SSCommand1[1]);
    screen.writeFile("GLAVEN.CFG", header("20", "15", "0"));
    screen.configure();
    QVERIFY(timeStamp->isChecked());
    QVERIFY(!start->isEnabled() && !label->isEnabled());
}

// Archive naming, optFName(2), is a third choice beside optFName(0) and (1); Days kept is enabled
// only with it. Save writes naming mode 2 into GLAVEN.CFG and puts the other settings as key=value
// lines in GLAVEN-MORE.CFG.
void TestSetupPages::archiveNamingAndMoreSettingsAreSavedBeside()
{
    Screen screen(header() + ChicagoVelocity);
    auto *archive = screen.find<QRadioButton>("optFName(2)");
    auto *sequential = screen.find<QRadioButton>("optFName(1)");
    auto *days = screen.find<QLineEdit>("txtKeepDays");
    auto *formats = screen.find<QCheckBox>("chkMoreFormats");
    QVERIFY(sequential->isChecked() && !archive->isChecked());
    QVERIFY(!days->isEnabled());
    QVERIFY(!formats->isChecked());

    click(archive);
    QVERIFY(!sequential->isChecked()); // one choice of three, though in two places
    QCOMPARE(screen.state.settings.NamingMode, namingNumber(Naming::DateTime));
    QVERIFY(days->isEnabled());
    // Selecting first makes the typed "14" replace the field's text.
    days->selectAll();
    QTest::keyClicks(days, "14");
    click(formats);
    QVERIFY(screen.state.more.AcceptMoreFormats);
    screen.save();
    QVERIFY2(screen.messages.empty(), qPrintable(screen.messages.empty() ? QString() : screen.messages[0].text));
    // GLAVEN.CFG keeps its designed lines; the rest goes beside it.
    QCOMPARE(screen.config(), header("20", "15", "2") + ChicagoVelocity);
    QCOMPARE(readFile(screen.dir.filePath("GLAVEN-MORE.CFG")), QByteArray("AcceptGif89aAndPng=1\r\nKeepDays=14\r\n"));

    // A file with the Sequential mode disables Days kept but still shows the 14 kept from
    // GLAVEN-MORE.CFG; mode 2 then brings back the archive choice, the ticked formats box and an
    // enabled Days kept.
    screen.writeFile("GLAVEN.CFG", header());
    screen.configure();
    QVERIFY(sequential->isChecked());
    QVERIFY(!days->isEnabled());
    QCOMPARE(days->text(), QStringLiteral("14"));
    click(screen.window->SSCommand1[1]);
    screen.writeFile("GLAVEN.CFG", header("20", "15", "2"));
    screen.configure();
    QVERIFY(archive->isChecked());
    QVERIFY(formats->isChecked());
    QVERIFY(days->isEnabled());
}

// A Days kept that is not a number refuses the whole Save: one message naming the field,
// GLAVEN.CFG unchanged and no GLAVEN-MORE.CFG.
void TestSetupPages::daysKeptMustBeANumber()
{
    Screen screen(header());
    auto *days = screen.find<QLineEdit>("txtKeepDays");
    click(screen.find<QRadioButton>("optFName(2)"));
    days->selectAll();
    QTest::keyClicks(days, "two weeks");
    screen.save();
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY2(screen.messages[0].text.contains("\"Days kept\""), qPrintable(screen.messages[0].text));
    QCOMPARE(screen.config(), header());
    QVERIFY(!QFile::exists(screen.dir.filePath("GLAVEN-MORE.CFG")));
}

// Start with is set to 5 and left by Exit without Save; after Configure both entries still carry 5
// as their sequence number.
void TestSetupPages::startWithNumbersTheEntries()
{
    Screen screen(header() + ChicagoVelocity + ChicagoVelocity);
    auto *start = screen.find<QLineEdit>("txtStart");
    start->selectAll();
    QTest::keyClicks(start, "5");
    click(screen.window->SSCommand1[1]);
    screen.configure();
    // Selections are used from index 1, so the two entries fill Selections[1] and [2].
    QCOMPARE(screen.state.EntryCount, qint16(2));
    QCOMPARE(screen.state.Selections[1].SequenceNumber, qint16(5));
    QCOMPARE(screen.state.Selections[2].SequenceNumber, qint16(5));
}

void TestSetupPages::imageDirectoryEndsWithSeparator_data()
{
    // The platform separator, so the rows hold on every system.
    const QString sep = QDir::separator();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("no separator") << "/srv/images"
                                  << "/srv/images" + sep;
    QTest::newRow("with separator") << "/srv/images" + sep << "/srv/images" + sep;
    QTest::newRow("empty stays empty, never the root") << ""
                                                       << "";
}

// Leaving the field, by clicking field 0, adds the separator when it is missing; an empty field
// stays empty rather than becoming the root.
void TestSetupPages::imageDirectoryEndsWithSeparator()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Screen screen(header());
    QLineEdit *directory = screen.field(6);
    click(directory);
    directory->clear();
    QTest::keyClicks(directory, typed);
    click(screen.field(0)); // leave the field
    QCOMPARE(directory->text(), kept);
    QCOMPARE(screen.state.settings.ImageDirectory, kept);
}

void TestSetupPages::savesWhatWasTypedAndReadsItBack()
{
    // Awkward text in four fields is saved from the Radar Sites page, read back the same, and
    // saved again to identical bytes; only the server is cleaned.
    Screen screen(header() + ChicagoVelocity);
    // A server field takes host names only; blanks, a trailing "/" and "http://" are habits it forgives.
    const QString awkward[] = {QStringLiteral("  http://radar.example/  "), QString::fromUtf8("Jürgen, \"jo\""),
                               QStringLiteral(" \"\" , "),
                               QString::fromUtf8("C:\\Bilder\\Wetter äöü") + QDir::separator()};
    // Field 6, the image directory, takes awkward[3]; fields 0, 1 and 2 take the entries with
    // their own index.
    for (int i : {0, 1, 2, 6}) {
        screen.field(i)->clear();
        type(screen.field(i), awkward[i == 6 ? 3 : i]);
    }
    screen.field(5)->clear();
    // A leading blank in the port is accepted; 65535 is the largest port there is.
    QTest::keyClicks(screen.field(5), " 65535");
    screen.window->SSTab1->tabs->setCurrentIndex(1);
    screen.save(2); // the Radar Sites page saves the Setup page's fields too
    QVERIFY(screen.window->SSTab1->isHidden());
    QCOMPARE(screen.state.settings.Server, QStringLiteral("radar.example"));
    QCOMPARE(screen.state.settings.Port, 65535);
    QCOMPARE(screen.state.settings.ImageDirectory, awkward[3]);

    const QByteArray saved = screen.config();
    screen.configure();
    QCOMPARE(screen.field(0)->text(), QStringLiteral("radar.example")); // saved without the habits around
    QCOMPARE(screen.field(1)->text(), awkward[1]);
    QCOMPARE(screen.field(2)->text(), awkward[2]);
    QCOMPARE(screen.field(6)->text(), awkward[3]);
    screen.save();
    QCOMPARE(screen.config(), saved);
    // Nothing was refused; the made-up directory only draws a warning at each Save,
    // the new password sent in the clear a notice at the first.
    QCOMPARE(screen.messages.size(), size_t(3));
    // Message 1, between the two directory warnings, is the password notice from the first Save.
    QVERIFY2(screen.messages[1].text.contains("The password is sent to radar.example unencrypted"),
             qPrintable(screen.messages[1].text));
    for (int i : {0, 2})
        QVERIFY2(screen.messages[i].text.contains("are saved, but the image directory"),
                 qPrintable(screen.messages[i].text));
}

// Exit writes nothing, yet the moved slider stays in state until Configure reloads 15 from the
// file.
void TestSetupPages::exitWritesNothing()
{
    Screen screen(header());
    QSlider *refresh = screen.slider(0);
    refresh->setFocus();
    QTest::keyClick(refresh, Qt::Key_End);
    // Appended to the server text, so the server changes too.
    QTest::keyClicks(screen.field(0), "changed");
    click(screen.window->SSCommand1[1]);
    QVERIFY(screen.window->SSTab1->isHidden());
    QCOMPARE(screen.config(), header());
    QCOMPARE(screen.state.settings.RefreshMinutes, 60.0); // until the next load
    QCOMPARE(screen.state.settings.Server, QStringLiteral("radar.example"));
    screen.configure();
    QCOMPARE(screen.state.settings.RefreshMinutes, 15.0);
}

void TestSetupPages::saveRefusals_data()
{
    // Columns: the field index, the text typed into it, and the part of the refusal that must name
    // it.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("port 0") << 5 << "0"
                            << "the port \"0\"";
    QTest::newRow("port 70000") << 5 << "70000"
                                << "the port \"70000\"";
    QTest::newRow("port http") << 5 << "http"
                               << "the port \"http\"";
    // A user name with a letter outside Latin-1 is refused.
    QTest::newRow("user outside Latin-1") << 1 << QString::fromUtf8("Łukasz") << "\"Username\"";
}

// Every refusal shows one message naming the file, keeps the page open and the file unchanged, and
// leaves the held server and port as loaded.
void TestSetupPages::saveRefusals()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    Screen screen(header());
    screen.field(field)->clear();
    type(screen.field(field), typed);
    // Changes the server as well, to show that a refused Save applies none of the fields to state.
    QTest::keyClicks(screen.field(0), "x");
    screen.save();
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY(screen.messages[0].text.contains(QDir::toNativeSeparators(screen.dir.filePath("GLAVEN.CFG"))));
    QVERIFY2(screen.messages[0].text.contains(reason), qPrintable(screen.messages[0].text));
    QVERIFY(screen.window->SSTab1->isVisible()); // the page stays open
    QCOMPARE(screen.config(), header());
    QCOMPARE(screen.state.settings.Server, QStringLiteral("radar.example"));
    QCOMPARE(screen.state.settings.Port, 8080);
}

// A missing file loads first-run settings, an empty list and no message. Each broken file, a
// header cut after 20 bytes, an entry of one line, and an odd third entry, gives one message
// naming the file and keeps everything loaded before.
void TestSetupPages::brokenFileKeepsWhatIsHeld()
{
    // A missing file: first-run settings, empty list, no message.
    Screen screen;
    QVERIFY(screen.messages.empty());
    QCOMPARE(screen.state.settings.Port, 80);
    QCOMPARE(screen.list2()->count(), 0);
    click(screen.window->SSCommand1[1]);

    const QByteArray good = header() + ChicagoVelocity;
    const QByteArray broken[] = {header().left(20), good + "\"KAAA\"\r\n", good + "\"x\"\r\n\"y\"\r\n9\r\n"};
    for (const QByteArray &bytes : broken) {
        // Loading the good file first gives something held to be kept.
        screen.writeFile("GLAVEN.CFG", good);
        screen.configure();
        click(screen.window->SSCommand1[1]);
        // Cleared so that only the message from the broken load is counted.
        screen.messages.clear();
        screen.writeFile("GLAVEN.CFG", bytes);
        screen.configure();
        QCOMPARE(screen.messages.size(), size_t(1));
        QVERIFY(screen.messages[0].text.contains(QDir::toNativeSeparators(screen.dir.filePath("GLAVEN.CFG"))));
        QCOMPARE(screen.state.settings.Server, QStringLiteral("radar.example"));
        QCOMPARE(screen.state.EntryCount, qint16(1));
        QCOMPARE(lines(screen.list2()), QStringList{"Chicago, IL    Base Velocity"});
        click(screen.window->SSCommand1[1]);
    }
}

// With no site selected, all boxes are unchecked and disabled, and Add is enabled but does
// nothing. Once a site is chosen, the boxes are free and Add is enabled only while a box is
// ticked.
void TestSetupPages::selectingASiteShowsItsProducts()
{
    Screen screen(header(), 1);
    QCOMPARE(screen.boxes(), QStringLiteral("......"));
    QVERIFY(screen.add()->isEnabled());
    click(screen.add()); // no site selected: nothing happens
    QCOMPARE(screen.list2()->count(), 0);

    screen.selectSite("KBBB Boston, MA");
    QCOMPARE(screen.boxes(), QStringLiteral("------"));
    QVERIFY(!screen.add()->isEnabled());
    click(screen.box(1));
    QCOMPARE(screen.boxes(), QStringLiteral("-v----"));
    QVERIFY(screen.add()->isEnabled());
    click(screen.box(1));
    QVERIFY(!screen.add()->isEnabled());
    // Boxes 3 to 5 are hidden for this site.
    for (int i = 3; i < 6; ++i)
        QVERIFY(screen.box(i)->isHidden());
}

// Boxes ticked as 2 then 0 are added in product order, 0 then 2. Added products turn checked and
// disabled, and the site's flags remember them across another selection.
void TestSetupPages::addPutsTickedProductsInProductOrder()
{
    Screen screen(header(), 1);
    screen.selectSite("KCCC Chicago, IL");
    click(screen.box(2));
    click(screen.box(0));
    click(screen.add());
    QCOMPARE(lines(screen.list2()),
             (QStringList{"Chicago, IL    Base Reflectivity", "Chicago, IL    1-Hr Precip Total"}));
    QCOMPARE(screen.boxes(), QStringLiteral("x-x---"));
    QVERIFY(!screen.add()->isEnabled());
    QCOMPARE(screen.state.Sites[0].ProductChosen, (std::array<quint8, 6>{1, 0, 1, 0, 0, 0}));

    screen.selectSite("KBBB Boston, MA");
    QCOMPARE(screen.boxes(), QStringLiteral("------"));
    screen.selectSite("KCCC Chicago, IL");
    QCOMPARE(screen.boxes(), QStringLiteral("x-x---"));

    screen.save(2);
    // The Reflectivity entry is saved with the bare site code as its path, the Precip entry with a
    // file name, each followed by its label and product index.
    QCOMPARE(screen.config(), header() + "\"KCCC\"\r\n\"Chicago, IL    Base Reflectivity\"\r\n0\r\n"
                                         "\"KCCCxn1r.gif\"\r\n\"Chicago, IL    1-Hr Precip Total\"\r\n2\r\n");
    // EntryCount stays 0, as Selections come only from loading a file.
    QCOMPARE(screen.state.EntryCount, qint16(0)); // Selections come from the file only
}

// Choosing optConfig(3) empties the List1 selection, so a later Add adds nothing and leaves
// Boston's flags, Sites[2], all zero.
void TestSetupPages::addAfterTheSelectionWasEmptiedDoesNothing()
{
    Screen screen(header(), 1);
    screen.selectSite("KBBB Boston, MA");
    click(screen.box(0));
    click(screen.find<QRadioButton>("optConfig(3)"));
    QVERIFY(screen.find<QListWidget>("List1")->selectedItems().isEmpty());
    click(screen.add());
    QCOMPARE(screen.list2()->count(), 0);
    QCOMPARE(screen.state.Sites[2].ProductChosen, (std::array<quint8, 6>{}));
}

// Clear empties the fetch list and every site's flags; with a site selected, the boxes are redrawn
// free and Add is disabled.
void TestSetupPages::clearEmptiesTheFetchList()
{
    Screen screen(header() + ChicagoVelocity, 1);
    screen.selectSite("KCCC Chicago, IL");
    click(screen.box(0));
    QCOMPARE(screen.boxes(), QStringLiteral("vx----"));
    click(screen.find<QPushButton>("cmdConfigClear"));
    QCOMPARE(screen.list2()->count(), 0);
    QCOMPARE(screen.boxes(), QStringLiteral("------"));
    QVERIFY(!screen.add()->isEnabled());
    QCOMPARE(screen.state.Sites[0].ProductChosen, (std::array<quint8, 6>{}));

    // Without a selection the boxes keep their states.
    click(screen.box(0));
    // Set directly, to show Clear also resets a site that is not selected.
    screen.state.Sites[1].ProductChosen[4] = 1;
    click(screen.find<QRadioButton>("optConfig(0)"));
    click(screen.find<QPushButton>("cmdConfigClear"));
    QCOMPARE(screen.boxes(), QStringLiteral("v-----"));
    QVERIFY(screen.add()->isEnabled());
    QCOMPARE(screen.state.Sites[1].ProductChosen, (std::array<quint8, 6>{}));

    // Clear, then Exit, then Configure: the file's list comes back.
    click(screen.window->SSCommand1[3]);
    // Clear is undone by Exit: Configure reads the file's entry again.
    screen.configure();
    QCOMPARE(lines(screen.list2()), QStringList{"Chicago, IL    Base Velocity"});
    // Clear, then Save: a file without entries.
    click(screen.find<QPushButton>("cmdConfigClear"));
    screen.save(2);
    // Clear followed by Save leaves only the header lines.
    QCOMPARE(screen.config(), header());
}

// Add, then Exit without Save: the list reloads from the file without the added line, but the
// site's flag stays set, so the next Save writes the entry with its box checked.
void TestSetupPages::addedFlagOutlivesExitAndIsSaved()
{
    Screen screen(header() + ChicagoVelocity, 1);
    screen.selectSite("Kaaa albany, NY");
    click(screen.box(2));
    click(screen.add());
    click(screen.window->SSCommand1[3]); // Exit without Save
    screen.configure();
    QCOMPARE(lines(screen.list2()), QStringList{"Chicago, IL    Base Velocity"});
    screen.selectSite("Kaaa albany, NY");
    QCOMPARE(screen.boxes(), QStringLiteral("--x---"));
    screen.save(2);
    // The label pads "albany, NY" to the same column as "Chicago, IL".
    QCOMPARE(screen.config(),
             header() + ChicagoVelocity + "\"KAAAxn1r.gif\"\r\n\"albany, NY     1-Hr Precip Total\"\r\n2\r\n");
}

// Product 4 from the file has a hidden box, still checked; after Velocity is added, Save writes
// the new entry before the file's Storm entry, in product order.
void TestSetupPages::hiddenProductsStayInTheFile()
{
    const QByteArray storm = "\"KBBBxnsr.gif\"\r\n\"Boston, MA     Storm Precip Total\"\r\n4\r\n";
    Screen screen(header() + storm, 1);
    screen.selectSite("KBBB Boston, MA");
    QCOMPARE(screen.boxes(), QStringLiteral("----x-"));
    QVERIFY(screen.box(4)->isHidden());
    click(screen.box(1));
    click(screen.add());
    screen.save(2);
    QCOMPARE(screen.config(), header() + "\"KBBBanbv.gif\"\r\n\"Boston, MA     Base Velocity\"\r\n1\r\n" + storm);
}

void TestSetupPages::firstRunStartsWithRunnableSettings()
{
    // A home folder of its own, so the default pictures folder lies inside it.
    TemporaryHome home;
    Screen screen; // no GLAVEN.CFG
    QVERIFY(screen.messages.empty());
    // First-run defaults: port 80, 3 minutes, 10 rounds, Sequential from 1, and the pictures
    // folder of home as the image directory.
    QCOMPARE(screen.field(5)->text(), QStringLiteral("80"));
    QCOMPARE(screen.field(3)->text(), QStringLiteral("3 Minutes"));
    QCOMPARE(screen.slider(0)->value(), 3);
    QCOMPARE(screen.field(4)->text(), QStringLiteral("10"));
    QCOMPARE(screen.slider(1)->value(), 10);
    QVERIFY(!screen.infinite()->isChecked());
    QVERIFY(screen.find<QRadioButton>("optFName(1)")->isChecked());
    QCOMPARE(screen.find<QLineEdit>("txtStart")->text(), QStringLiteral("1"));
    QVERIFY(screen.find<QLineEdit>("txtStart")->isEnabled());
    QCOMPARE(screen.field(6)->text(), home.pictures());

    QTest::keyClicks(screen.field(0), "radar.example");
    // Only a server typed: Save writes the file, makes the pictures folder and warns only of the
    // empty fetch list.
    screen.save();
    // Saved, with the one thing still missing named.
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY2(screen.messages[0].text.contains("Retrieve has nothing to fetch: the fetch list is empty."),
             qPrintable(screen.messages[0].text));
    screen.messages.clear();
    QVERIFY(QFileInfo(home.pictures()).isDir()); // made by Save
    // Empty user and password, refresh 3, rounds 10, naming 1 and the pictures folder, with no
    // entries.
    QCOMPARE(screen.config(), "\"radar.example\"\r\n80\r\n\"\"\r\n\"\"\r\n3\r\n10\r\n1\r\n\"" +
                                  home.pictures().toLocal8Bit() + "\"\r\n");

    // A pictures folder that cannot be made is named, with the reason.
    QFile::remove(screen.dir.filePath("GLAVEN.CFG"));
    // The file is removed and the pictures folder replaced by a plain file named Pictures, so
    // making the folder must fail.
    QVERIFY(QDir(home.pictures()).removeRecursively());
    QVERIFY(QDir(home.dir.path()).rmdir("Pictures"));
    QVERIFY(writeFile(home.dir.filePath("Pictures"), "a file in the way"));
    click(screen.window->SSCommand1[1]);
    screen.configure();
    QTest::keyClicks(screen.field(0), "radar.example");
    screen.save();
    QCOMPARE(screen.messages.size(), size_t(2)); // the fetch list is still empty, too
    QVERIFY2(screen.messages[0].text.contains(QDir::toNativeSeparators(home.pictures()) + " cannot be made: "),
             qPrintable(screen.messages[0].text));
    QVERIFY(QFileInfo::exists(screen.dir.filePath("GLAVEN.CFG"))); // saved all the same
}

// Clear unticks the boxes; after Exit and Configure, the entry and its checked box come back from
// the file, and adding Velocity saves both entries.
void TestSetupPages::boxesShowTheFlagsAfterEveryLoad()
{
    const QByteArray chicagoReflectivity = "\"KCCC\"\r\n\"Chicago, IL    Base Reflectivity\"\r\n0\r\n";
    Screen screen(header() + chicagoReflectivity, 1);
    screen.selectSite("KCCC Chicago, IL");
    QCOMPARE(screen.boxes(), QStringLiteral("x-----"));
    click(screen.find<QPushButton>("cmdConfigClear"));
    QCOMPARE(screen.boxes(), QStringLiteral("------"));
    click(screen.window->SSCommand1[3]); // Exit
    screen.configure();
    // The file's flag is back, and so is the box that shows it.
    QCOMPARE(lines(screen.list2()), QStringList{"Chicago, IL    Base Reflectivity"});
    QCOMPARE(screen.boxes(), QStringLiteral("x-----"));
    QVERIFY(!screen.add()->isEnabled());

    click(screen.box(1));
    click(screen.add());
    QCOMPARE(lines(screen.list2()), (QStringList{"Chicago, IL    Base Reflectivity", "Chicago, IL    Base Velocity"}));
    screen.save(2);
    QCOMPARE(screen.config(), header() + chicagoReflectivity + ChicagoVelocity);
}

// An entry whose site is not in the site list draws one message that starts with the file in use
// and names the label. The entry is shown and saved unchanged but never mapped to a site.
void TestSetupPages::unknownSiteEntriesSurviveConfigureAndSave()
{
    const QByteArray renamed = "\"KXYZxn1r.gif\"\r\n\"Renamed, XY    1-Hr Precip Total\"\r\n2\r\n";
    const QByteArray file = header() + ChicagoVelocity + renamed;
    Screen screen(file, 1);
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY2(screen.messages[0].text.contains("not in the site list"), qPrintable(screen.messages[0].text));
    // It names the file in use, which is not beside the program after an install.
    QVERIFY(screen.messages[0].text.startsWith(QDir::toNativeSeparators(screen.window->config()->configPath())));
    // In the message, the label's run of padding is cut to one space.
    QVERIFY(screen.messages[0].text.contains("Renamed, XY 1-Hr Precip Total"));
    QCOMPARE(lines(screen.list2()), (QStringList{"Chicago, IL    Base Velocity", "Renamed, XY    1-Hr Precip Total"}));
    // The last site is not taken for it.
    screen.selectSite("KBBB Boston, MA");
    // Boston, the last site, gets none of the unknown entry's flags.
    QCOMPARE(screen.boxes(), QStringLiteral("------"));
    QCOMPARE(screen.state.Sites[2].ProductChosen, (std::array<quint8, 6>{}));

    screen.save(2);
    // The file is written back unchanged; Clear then Save drops the unknown entry too.
    QCOMPARE(screen.config(), file); // byte for byte
    screen.configure();
    QCOMPARE(screen.messages.size(), size_t(1)); // told once
    QCOMPARE(screen.state.EntryCount, qint16(2));

    click(screen.find<QPushButton>("cmdConfigClear"));
    screen.save(2);
    QCOMPARE(screen.config(), header());
}

// Typed beside the product boxes, a full address becomes an entry of its own,
// written as any entry; one whose pictures would take another's names is refused.
void TestSetupPages::fullAddressIsAddedSavedAndReadBack()
{
    // The address is shown under its file name and host, saved as its full address with the label
    // and product 0, and read back with no message.
    const QByteArray file = header() + ChicagoVelocity;
    Screen screen(file, 1);
    auto *address = screen.find<QLineEdit>("txtAddress");
    auto *addAddress = screen.find<QPushButton>("cmdAddAddress");
    const QString kokx = "https://radar.example.org/ridge/standard/KOKX_0.gif";
    type(address, kokx);
    click(addAddress);
    // Shown and saved under a text read from its file name and host.
    const QString text = "KOKX (radar.example.org)";
    QCOMPARE(lines(screen.list2()), (QStringList{"Chicago, IL    Base Velocity", text}));
    QVERIFY(address->text().isEmpty());

    // KCCCanbv.gif and .../KCCCanb.png share KCCCanb: refused, both named.
    type(address, "http://other.example/KCCCanb.png");
    // The second address shares its picture name stem with the Chicago entry, so it is refused
    // with one message naming both.
    click(addAddress);
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY2(screen.messages[0].text.contains("http://other.example/KCCCanb.png and KCCCanbv.gif"),
             qPrintable(screen.messages[0].text));
    screen.messages.clear();
    address->clear();
    // An ftp address is refused too, and the list keeps its two lines.
    type(address, "ftp://radar.example.org/KOKX.gif");
    click(addAddress);
    QCOMPARE(screen.messages.size(), size_t(1));
    QCOMPARE(lines(screen.list2()).size(), 2);

    screen.save(2);
    QCOMPARE(screen.config(), file + "\"" + kokx.toLatin1() + "\"\r\n\"" + text.toLatin1() + "\"\r\n0\r\n");
    screen.messages.clear();
    screen.configure(); // read back: shown, and no notice of a lost site
    QVERIFY(screen.messages.empty());
    QCOMPARE(lines(screen.list2()), (QStringList{"Chicago, IL    Base Velocity", text}));
    QCOMPARE(screen.state.EntryCount, qint16(2));
    // The second selection keeps the full address as its image path.
    QCOMPARE(screen.state.Selections[2].ImagePath, kokx);
}

// An empty directory stays empty when the field is left; Save warns that no pictures can be
// stored, and Configure keeps it empty.
void TestSetupPages::emptyAndRelativeImageDirectory()
{
    Screen screen(header() + ChicagoVelocity);
    QLineEdit *directory = screen.field(6);
    directory->clear();
    click(directory);
    click(screen.field(0)); // leave the field
    QCOMPARE(directory->text(), QString());
    screen.save();
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY2(screen.messages[0].text.contains("no image directory is set: new pictures cannot be stored"),
             qPrintable(screen.messages[0].text));
    screen.configure();
    QCOMPARE(directory->text(), QString());
    QCOMPARE(screen.state.settings.ImageDirectory, QString());

    // A relative directory is the program directory's, wherever the program was started.
    QVERIFY(QDir(screen.dir.path()).mkdir("images"));
    click(directory);
    QTest::keyClicks(directory, "images");
    click(screen.field(0));
    QCOMPARE(directory->text(), QStringLiteral("images") + QDir::separator());
    screen.messages.clear();
    screen.save();
    QVERIFY2(screen.messages.empty(), screen.messages.empty() ? "" : qPrintable(screen.messages[0].text));
    // Without the folder, the next Save warns, naming the full path in the program directory.
    QVERIFY(QDir(screen.dir.path()).rmdir("images"));
    screen.configure();
    screen.save();
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY2(
        screen.messages[0].text.contains(QDir::toNativeSeparators(screen.dir.filePath("images/")) + " does not exist"),
        qPrintable(screen.messages[0].text));
}

// Disabled text of the Add button, a product box and Start with uses the application palette's
// colours; the active colours are the ones the design sets.
void TestSetupPages::disabledControlsLookDisabled()
{
    Screen screen(header(), 1);
    QWidget *controls[] = {screen.add(), screen.box(0), screen.find<QLabel>("lblStart"),
                           screen.find<QLineEdit>("txtStart")};
    for (QWidget *control : controls) {
        const QPalette &palette = control->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            // The disabled text is the platform's own, whatever colour the design gives.
            QCOMPARE(palette.color(QPalette::Disabled, role), QApplication::palette().color(QPalette::Disabled, role));
        }
    }
    QCOMPARE(screen.add()->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0xC0, 0x00, 0x00));
    QCOMPARE(screen.box(0)->palette().color(QPalette::Active, QPalette::WindowText), QColor(0x00, 0x00, 0x80));
    QCOMPARE(screen.find<QLabel>("lblStart")->palette().color(QPalette::Active, QPalette::WindowText),
             QColor(0x00, 0xC0, 0xC0));
    // List1 never shows a horizontal scroll bar.
    QCOMPARE(screen.find<QListWidget>("List1")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestSetupPages::passwordShowsStars()
{
    Screen screen(header());
    QLineEdit *password = screen.field(2);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The style hint is asked for the password field itself, so it must give '*' there.
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), int('*'));
}

void TestSetupPages::returnAndEnterPressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    // Space is the usual press key, checked beside Return and Enter.
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// Each key, with focus on a button, presses it: Clear empties the list, Exit hides the screen,
// Configure shows it again.
void TestSetupPages::returnAndEnterPressTheFocusedButton()
{
    QFETCH(int, key);
    Screen screen(header() + ChicagoVelocity, 1);
    QPushButton *clear = screen.find<QPushButton>("cmdConfigClear");
    clear->setFocus();
    QTest::keyClick(clear, Qt::Key(key));
    QCOMPARE(screen.list2()->count(), 0);
    QPushButton *exit = screen.window->SSCommand1[3];
    exit->setFocus();
    QTest::keyClick(exit, Qt::Key(key));
    QVERIFY(screen.window->SSTab1->isHidden());
    QPushButton *configure = screen.window->Command1[0];
    configure->setFocus();
    QTest::keyClick(configure, Qt::Key(key));
    QVERIFY(screen.window->SSTab1->isVisible());
}

// The two-line Start with caption must not overlap its field. The optConfig buttons, taken left to
// right as 8 then 0 to 7, must each fit their caption and not overlap the next one.
void TestSetupPages::captionsAreNotCovered()
{
    Screen screen(header(), 1);
    auto *startWith = screen.find<QLabel>("lblStart");
    QVERIFY(!startWith->geometry().intersects(screen.find<QLineEdit>("txtStart")->geometry()));
    // Text wider than the label means it wraps onto a second line.
    QVERIFY(startWith->fontMetrics().horizontalAdvance(startWith->text()) > startWith->width()); // two lines
    const int order[] = {8, 0, 1, 2, 3, 4, 5, 6, 7};                                             // left to right
    for (int i = 0; i < 9; ++i) {
        auto *option = screen.find<QRadioButton>(indexed("optConfig", order[i]));
        QVERIFY2(captionFits(option), qPrintable(option->text()));
        if (i < 8) {
            auto *next = screen.find<QRadioButton>(indexed("optConfig", order[i + 1]));
            QVERIFY2(!option->geometry().intersects(next->geometry()), qPrintable(option->text()));
        }
    }
}

QTEST_MAIN(TestSetupPages)
#include "test_setup_pages.moc"
