/*
 * Tests the server part of the configuration screen: how Save cleans and checks the WWW server and
 * port, warns of a setup that fetches nothing or sends a password unencrypted, how Retrieve
 * refuses to start a run with nothing to fetch, and where Save writes when the program folder lies
 * below a system prefix. Each test builds a window over a temporary program directory through
 * Setup, which writes a GLAVEN.CFG made by config() and opens the configuration screen. It then
 * types into the indexed txtConfigSetup fields, presses Save, and checks the messages the fixture
 * collected, the fields, the settings held in state and the bytes on disk. As the asserts show,
 * field 0 is the server, 2 the password and 5 the port.
 */
#include "WindowFixture.h"

#include "ui/ConfigController.h"
#include "ui/RetrievalScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace stormtap;

namespace {

// The site list handed to the fixture: one CRLF-ended CSV line per site, with a quoted name, a
// code and a number, not in alphabetical order.
const QByteArray ThreeSites = "\"KCCC Chicago, IL\",KCCC,2\r\n"
                              "\"KAAA Albany, NY\",KAAA,1\r\n"
                              "\"KBBB Boston, MA\",KBBB,3\r\n";

// One fetch-list entry as three CRLF lines: the image path, the label shown in the list, and the
// product index. It is the default entry list of config().
const QByteArray ChicagoEntry = "\"KCCC\"\r\n\"Chicago, IL    Base Reflectivity\"\r\n0\r\n";

// Builds a GLAVEN.CFG in its line order: quoted server, port 80, quoted user "me", quoted
// password, three numeric lines, the quoted folder "images/", then the entries. Passing "" as
// entries gives a file with an empty fetch list.
QByteArray config(const QByteArray &server, const QByteArray &password = "", const QByteArray &entries = ChicagoEntry)
{
    return "\"" + server + "\"\r\n80\r\n\"me\"\r\n\"" + password + "\"\r\n3\r\n1\r\n1\r\n\"images/\"\r\n" + entries;
}

// The started window of a program directory with an image folder, the
// configuration screen open.
struct Setup : WindowFixture {
    // A null file writes no GLAVEN.CFG, so the window loads first-run settings. The images folder
    // is made first so that the "images/" written by config() names a directory that exists.
    // Pressing Command1[0] then loads the file into the screen.
    explicit Setup(const QByteArray &file) : WindowFixture(ThreeSites)
    {
        QDir(dir.path()).mkdir("images");
        if (!file.isNull())
            writeFile("GLAVEN.CFG", file);
        click(window->Command1[0]);
    }
    // Finds a Setup page field by its object name; field(5), for example, looks up
    // "txtConfigSetup(5)".
    QLineEdit *field(int i) const { return find<QLineEdit>(QStringLiteral("txtConfigSetup(%1)").arg(i)); }
    // Clears the field, then types key by key, so the field's own edit handling runs as it would
    // for a user.
    void retype(int i, const QString &text)
    {
        field(i)->clear();
        QTest::keyClicks(field(i), text);
    }
    // SSCommand1[0] is the Setup page's Save; SSCommand1[1] is used as Exit further down.
    void save() { click(window->SSCommand1[0]); }
    // Always reads the file beside the program, not the configPath() the window may use instead.
    QByteArray saved() const { return readFile(dir.filePath("GLAVEN.CFG")); }
};

} // namespace

// Each private slot is run by QTest as one test; a slot ending in _data fills the rows that its
// namesake fetches with QFETCH.
class TestServerSetup : public QObject {
    Q_OBJECT
private slots:
    void saveCleansTheFieldAndShowsThePortUsed_data();
    void saveCleansTheFieldAndShowsThePortUsed();
    void saveRefusesWhatIsNoHostName();
    void saveWarnsOfASetupThatFetchesNothing_data();
    void saveWarnsOfASetupThatFetchesNothing();
    void passwordInTheClearIsNoticedOnce();
    void retrieveWithNothingToFetchStartsNoRun_data();
    void retrieveWithNothingToFetchStartsNoRun();
    void rootsSaveOfAnInstalledProgramGoesHome_data();
    void rootsSaveOfAnInstalledProgramGoesHome();
};

// Columns: the server and port typed, then what the server and port fields must show after Save.
void TestServerSetup::saveCleansTheFieldAndShowsThePortUsed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("portShown");
    QTest::newRow("http:// and a slash") << " http://127.0.0.1/ "
                                         << "80"
                                         << "127.0.0.1"
                                         << "80";
    // The first-run port 80 with an https address is shown and saved as 443.
    QTest::newRow("https on the first-run port") << "https://radar.example.org"
                                                 << "80"
                                                 << "https://radar.example.org"
                                                 << "443";
    // A port inside the address wins over the typed 80 and stays in the server text; only the
    // trailing slash goes.
    QTest::newRow("a port in the field") << "https://radar.example.org:8443/"
                                         << "80"
                                         << "https://radar.example.org:8443"
                                         << "8443";
    // Without a scheme the typed port 8080 is kept as it is.
    QTest::newRow("a plain host keeps its port") << "radar.example.org"
                                                 << "8080"
                                                 << "radar.example.org"
                                                 << "8080";
}

// The cleaned values are checked in four places: the fields, the first two lines of the file,
// state.settings, and the fields again after Configure reads the file back.
void TestServerSetup::saveCleansTheFieldAndShowsThePortUsed()
{
    QFETCH(QString, typed);
    QFETCH(QString, port);
    QFETCH(QString, shown);
    QFETCH(QString, portShown);
    Setup setup(config("old.example"));
    setup.retype(0, typed);
    setup.retype(5, port);
    setup.save();
    // The message text is only read when a message exists, because messages[0] does not exist on
    // an empty list.
    QVERIFY2(setup.messages.empty(), setup.messages.empty() ? "" : qPrintable(setup.messages[0].text));
    QCOMPARE(setup.field(0)->text(), shown);
    QCOMPARE(setup.field(5)->text(), portShown);
    QVERIFY(setup.saved().startsWith("\"" + shown.toLatin1() + "\"\r\n" + portShown.toLatin1() + "\r\n"));
    QCOMPARE(setup.state.settings.Server, shown);
    QCOMPARE(setup.state.settings.Port, portShown.toInt());

    click(setup.window->Command1[0]); // read back as saved
    QCOMPARE(setup.field(0)->text(), shown);
    QCOMPARE(setup.field(5)->text(), portShown);
}

// A server holding a path is refused: one message naming the file, the text typed and an example
// host; the page stays open and the file keeps its bytes.
void TestServerSetup::saveRefusesWhatIsNoHostName()
{
    Setup setup(config("old.example"));
    // Taken before Save so the refused Save can be compared byte for byte.
    const QByteArray before = setup.saved();
    setup.retype(0, "radar.example.org/graphics/nexrad");
    setup.save();
    QCOMPARE(setup.messages.size(), size_t(1));
    const QString text = setup.messages[0].text;
    QVERIFY2(text.startsWith("Cannot save " + QDir::toNativeSeparators(setup.dir.filePath("GLAVEN.CFG")) +
                             ": the WWW server \"radar.example.org/graphics/nexrad\" holds a path"),
             qPrintable(text));
    QVERIFY2(text.contains("type a host name such as radar.example.org, or https://radar.example.org"),
             qPrintable(text));
    QVERIFY(text.endsWith("Nothing has been saved."));
    QVERIFY(setup.window->SSTab1->isVisible()); // the page stays open to mend it
    QCOMPARE(setup.saved(), before);
}

// Columns: the server typed, whether Clear empties the fetch list first, and the reason the
// warning must give; blanks count as no server.
void TestServerSetup::saveWarnsOfASetupThatFetchesNothing_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no server") << "" << false << "no WWW server is set";
    QTest::newRow("blanks for a server") << "   " << false << "no WWW server is set";
    QTest::newRow("no entry") << "radar.example.org" << true << "the fetch list is empty";
    QTest::newRow("neither") << "" << true << "no WWW server is set and the fetch list is empty";
}

// Unlike a refusal, this Save writes the file and closes the page, with a single Warning message
// naming the reason.
void TestServerSetup::saveWarnsOfASetupThatFetchesNothing()
{
    QFETCH(QString, server);
    QFETCH(bool, clear);
    QFETCH(QString, reason);
    Setup setup(config("old.example"));
    setup.retype(0, server);
    // cmdConfigClear is looked up by name and clicked without switching to its page.
    if (clear)
        click(setup.find<QPushButton>("cmdConfigClear"));
    setup.save();
    QCOMPARE(setup.messages.size(), size_t(1));
    QCOMPARE(setup.messages[0].icon, QMessageBox::Warning);
    QVERIFY2(setup.messages[0].text.startsWith("The settings are saved, but Retrieve has nothing to fetch: " + reason +
                                               ".\nPress Configure"),
             qPrintable(setup.messages[0].text));
    QVERIFY(setup.window->SSTab1->isHidden()); // saved all the same
    // With no server the file must start with an empty quoted server and port 80; when a server
    // was typed, the second operand lets the check pass.
    QVERIFY(setup.saved().startsWith("\"\"\r\n80\r\n") || !server.trimmed().isEmpty());
    // The Chicago entry ends the file exactly when Clear was not pressed.
    QCOMPARE(setup.saved().endsWith(ChicagoEntry), !clear);
}

// The Information notice comes only at the first Save of a password over plain http; the message
// count stays at 1 through all three Saves.
void TestServerSetup::passwordInTheClearIsNoticedOnce()
{
    Setup setup(config("radar.example.org"));
    setup.retype(2, "secret");
    setup.save();
    QCOMPARE(setup.messages.size(), size_t(1));
    QCOMPARE(setup.messages[0].icon, QMessageBox::Information);
    QVERIFY2(setup.messages[0].text.startsWith("The password is sent to radar.example.org unencrypted"),
             qPrintable(setup.messages[0].text));
    QVERIFY(setup.saved().contains("\r\n\"secret\"\r\n")); // saved all the same

    // Saved knowingly: the next Save of the same setup says nothing more.
    click(setup.window->Command1[0]);
    // Configure, then Save again with nothing changed: no second notice.
    setup.save();
    QCOMPARE(setup.messages.size(), size_t(1));

    // Over https the password is private.
    click(setup.window->Command1[0]);
    // With https in the server field, even a new password draws no notice.
    setup.retype(0, "https://radar.example.org");
    setup.retype(2, "another");
    setup.save();
    QCOMPARE(setup.messages.size(), size_t(1));
}

// Columns: the GLAVEN.CFG to write, or a null array for none, and the reason Retrieve must name.
void TestServerSetup::retrieveWithNothingToFetchStartsNoRun_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no server") << config("") << "no WWW server is set";
    QTest::newRow("no entry") << config("radar.example.org", "", "") << "the fetch list is empty";
    QTest::newRow("neither") << config("", "", "") << "no WWW server is set and the fetch list is empty";
    QTest::newRow("no file") << QByteArray() << "no settings have been saved";
}

// Uses WindowFixture directly, without opening the configuration screen, and presses Command1[1]
// to retrieve.
void TestServerSetup::retrieveWithNothingToFetchStartsNoRun()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    WindowFixture fixture(ThreeSites);
    if (!file.isNull())
        fixture.writeFile("GLAVEN.CFG", file);
    frmMain &window = *fixture.window;
    // A run that started anyway is seen in its first wait and stopped.
    bool runStarted = false;
    // The zero-delay timer runs on the next pass of the event loop; if a run has shown frame1 by
    // then, it records that and presses Stop.
    QTimer::singleShot(0, &window, [&] {
        if (window.frame1->isVisible()) {
            runStarted = true;
            click(window.frame1->cmdRtrvStop);
        }
    });
    click(window.Command1[1]);
    // Also lets the timer fire when the click returned without starting a run.
    QCoreApplication::processEvents(); // a run that started would show now
    QVERIFY(!runStarted);
    QVERIFY(window.frame1->isHidden());
    // The run frame's List3 stays empty.
    QCOMPARE(window.frame1->List3->count(), 0);
    QCOMPARE(fixture.messages.size(), size_t(1));
    // The first line of the message is the reason sentence; the rest must offer an https example
    // address.
    QCOMPARE(fixture.messages[0].text.section('\n', 0, 0), "There is nothing to fetch yet: " + reason + ".");
    QVERIFY(fixture.messages[0].text.contains("https://radar.example.org"));
}

void TestServerSetup::rootsSaveOfAnInstalledProgramGoesHome_data()
{
    QTest::addColumn<bool>("installed");
    // True puts the program directory below a system prefix; false leaves it as a build folder.
    QTest::newRow("installed below a system prefix") << true;
    QTest::newRow("a build folder") << false;
}

// Whoever runs the test, root included: a program directory below a system
// prefix is never written, however writable; a build folder keeps its settings.
void TestServerSetup::rootsSaveOfAnInstalledProgramGoesHome()
{
    QFETCH(bool, installed);
    // TemporaryHome gives a home folder of its own, under which the user file is looked for.
    TemporaryHome home;
    // A null file: no GLAVEN.CFG, so first-run settings.
    Setup setup{QByteArray()};
    if (installed)
        setup.window->config()->setSystemPrefixes({setup.dir.path()}); // the program's folder stands for /usr
    // The folder is writable in both rows, so only the prefix can decide where Save goes.
    QVERIFY(QFileInfo(setup.dir.path()).isWritable());
    // Exit, then Configure again, reopens the screen after the prefixes are set.
    click(setup.window->SSCommand1[1]);
    click(setup.window->Command1[0]);
    setup.retype(0, "radar.example.org");
    setup.save();

    // When installed, only the user file exists and configPath() names it; in a build folder, only
    // the file beside the program.
    const QString userFile = home.dir.filePath(".config/stormtap/GLAVEN.CFG");
    QCOMPARE(QFileInfo::exists(userFile), installed);
    QCOMPARE(QFileInfo::exists(setup.dir.filePath("GLAVEN.CFG")), !installed);
    QCOMPARE(setup.window->config()->configPath(), installed ? userFile : setup.dir.filePath("GLAVEN.CFG"));
    QVERIFY(readFile(setup.window->config()->configPath()).startsWith("\"radar.example.org\"\r\n80\r\n"));
}

QTEST_MAIN(TestServerSetup)
#include "test_server_setup.moc"
