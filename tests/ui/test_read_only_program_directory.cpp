/*
 * Runs the window as an installed program whose directory the user cannot write to, then checks
 * where settings go and what happens when files cannot be written. ReadOnlyInstall writes
 * SITES.DAT, locks the program directory, records message boxes and starts the window, in that
 * order; its destructor unlocks the directory again. Each test drives the Configure page through
 * it and inspects the recorded messages, the state and the files.
 */
#include "WindowFixture.h"
#include "WithoutRootRights.h"

#include "ui/ConfigController.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace stormtap;

namespace {

// Two catalogue lines in SITES.DAT form, so a start with them sets LastSiteIndex to 1.
const QByteArray TwoSites = "\"KAAA Albany, NY\",KAAA,1\r\n\"KBBB Boston, MA\",KBBB,1\r\n";

// An installed program: a program directory the user cannot write to, and a
// home of the user's own.
struct ReadOnlyInstall {
    explicit ReadOnlyInstall(const QByteArray &sitesDat = QByteArray(), bool writeSites = true)
    {
        // SITES.DAT must be written before the directory loses its write bit; afterwards it could
        // not be created.
        if (writeSites && !writeFile(program.filePath("SITES.DAT"), sitesDat))
            qFatal("cannot write SITES.DAT");
        QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner);
        setMessageHandler([this](QMessageBox::Icon icon, const QString &title, const QString &text) {
            messages.push_back({icon, title, text});
        });
        // A no-op, so whatever the window calls through exitProcess does nothing during the test.
        frmMain::exitProcess = [] {};
        window = startUp(state, program.path());
        // Clicks and key presses need an active window, so setup stops here rather than letting a
        // test fail later.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window never became active");
    }
    ~ReadOnlyInstall()
    {
        setMessageHandler({});
        // Write permission is restored so that QTemporaryDir can delete the directory's contents
        // when it is destroyed after this body.
        QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QLineEdit *field(int i) const
    {
        return window->findChild<QLineEdit *>(QStringLiteral("txtConfigSetup(%1)").arg(i));
    }
    QString userFile() const { return home.dir.filePath(".config/stormtap/GLAVEN.CFG"); }
    void typeSettings()
    {
        click(window->Command1[0]);
        field(0)->clear();
        QTest::keyClicks(field(0), "radar.example");
        field(5)->clear();
        QTest::keyClicks(field(5), "8080");
        // Set directly rather than typed, so the image directory lies inside the temporary home.
        field(6)->setText(home.dir.path() + QLatin1Char('/'));
    }

    TemporaryHome home;
    QTemporaryDir program;
    State state;
    std::unique_ptr<frmMain> window;
    std::vector<Message> messages;
};

} // namespace

class TestReadOnlyProgramDirectory : public QObject {
    Q_OBJECT
private slots:
    void saveKeepsSettingsPerUser();
    void saveThatCannotMakeTheFolderNamesTheFile();
    void missingSitesFileIsReportedAndTheCatalogueIsEmpty();
};

void TestReadOnlyProgramDirectory::saveKeepsSettingsPerUser()
{
    // Permission bits restrict only a non-root user, and every check here relies on the read-only
    // directory.
    STORMTAP_RUN_WITHOUT_ROOT_RIGHTS();
    ReadOnlyInstall install(TwoSites);
    QVERIFY(install.messages.empty());
    // With no catalogue the same field is -1, as the last test checks.
    QCOMPARE(int(install.state.LastSiteIndex), 1);

    install.typeSettings();
    click(install.window->SSCommand1[0]);
    // Saved; the one remark is that no site has been added yet.
    for (const Message &message : install.messages)
        QVERIFY2(message.text.contains("Retrieve has nothing to fetch: the fetch list is empty."),
                 qPrintable(message.text));
    QVERIFY(install.window->SSTab1->isHidden());
    QVERIFY(readFile(install.userFile()).startsWith("\"radar.example\"\r\n8080\r\n"));
    // Selects the owner, group and others bits of Qt's permission flags and leaves out the
    // current-user bits, so the comparison shows the file is readable and writable by its owner
    // alone.
    const QFile::Permissions ownerGroupOthers(0x7077);
    QCOMPARE(QFileInfo(install.userFile()).permissions() & ownerGroupOthers, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!QFileInfo::exists(install.program.filePath("GLAVEN.CFG")));

    // Read back from there.
    install.field(0)->clear();
    // Reopening Configure reloads the fields, so the cleared field 0 comes back only if the user
    // file is read.
    click(install.window->Command1[0]);
    QCOMPARE(install.field(0)->text(), QStringLiteral("radar.example"));
    QCOMPARE(install.window->config()->configPath(), install.userFile());
}

void TestReadOnlyProgramDirectory::saveThatCannotMakeTheFolderNamesTheFile()
{
    STORMTAP_RUN_WITHOUT_ROOT_RIGHTS();
    ReadOnlyInstall install(TwoSites);
    // A plain file named .config stops the folder for the user file from being made.
    QVERIFY(writeFile(install.home.dir.filePath(".config"), "a file where the folder should be"));
    install.typeSettings();
    click(install.window->SSCommand1[0]);
    QCOMPARE(install.messages.size(), size_t(1));
    const QString text = install.messages[0].text;
    QVERIFY2(text.contains(install.userFile()), qPrintable(text));
    QVERIFY2(text.contains("Nothing has been saved."), qPrintable(text));
    QVERIFY(install.window->SSTab1->isVisible()); // the page stays open
}

void TestReadOnlyProgramDirectory::missingSitesFileIsReportedAndTheCatalogueIsEmpty()
{
    STORMTAP_RUN_WITHOUT_ROOT_RIGHTS();
    // SITES.DAT is left unwritten, and the locked directory keeps the program from creating it.
    ReadOnlyInstall install(QByteArray(), false);
    QCOMPARE(install.messages.size(), size_t(1));
    const QString text = install.messages[0].text;
    QVERIFY2(text.contains("Cannot create " + install.program.filePath("SITES.DAT")), qPrintable(text));
    QVERIFY2(text.endsWith("The program starts with an empty catalogue."), qPrintable(text));
    QCOMPARE(int(install.state.LastSiteIndex), -1);
    QCOMPARE(install.window->findChild<QListWidget *>("List1")->count(), 0);
    click(install.window->Command1[0]);
    QVERIFY(install.window->SSTab1->isVisible());
}

QTEST_MAIN(TestReadOnlyProgramDirectory)
#include "test_read_only_program_directory.moc"
