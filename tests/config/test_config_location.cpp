/*
 * Checks where the settings file GLAVEN.CFG goes and how its folder is made. One form of
 * configFilePath takes the writability answer directly. The one-argument form runs on real
 * temporary folders whose write bits are removed. A form with a list of prefixes must choose the
 * user's folder below any of them, even when the program folder is writable. inSystemPrefix is
 * checked against systemPrefixes(), and makeConfigDirectory against a missing folder and a plain
 * file blocking the path; every per-user path is expected under m_home->dir.
 */
#include "TemporaryHome.h"
#include "TestFiles.h"
#include "WithoutRootRights.h"
#include "config/ConfigLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace stormtap;

class TestConfigLocation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_home.reset(); }
    void ruleGivenItsAnswers_data();
    void ruleGivenItsAnswers();
    void ruleOnRealFolders_data();
    void ruleOnRealFolders();
    void systemPrefixesKeepNoSettings_data();
    void systemPrefixesKeepNoSettings();
    void installedPrefixesAreSystemPrefixes_data();
    void installedPrefixesAreSystemPrefixes();
    void missingFolderIsMade();
    void folderThatCannotBeMadeNamesTheFile();

private:
    // Null outside a test: init creates it and cleanup resets it, so each test gets a home of its
    // own.
    std::unique_ptr<TemporaryHome> m_home;
};

void TestConfigLocation::init()
{
    // The user's own configuration folder stays untouched.
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_home->dir.isValid());
}

void TestConfigLocation::ruleGivenItsAnswers_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("writable program directory") << true << "/opt/stormtap/GLAVEN.CFG";
    QTest::newRow("read-only program directory") << false << "/home/ann/.config/stormtap/GLAVEN.CFG";
}

void TestConfigLocation::ruleGivenItsAnswers()
{
    QFETCH(bool, writable);
    QFETCH(QString, expected);
    // The program folder ends in a slash and the user folder does not, so both rows also check
    // that exactly one separator comes before GLAVEN.CFG.
    QCOMPARE(configFilePath("/opt/stormtap/", writable, "/home/ann/.config/stormtap"), expected);
}

void TestConfigLocation::ruleOnRealFolders_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("fileBesideProgram");
    QTest::addColumn<bool>("fileInUserFolder");
    QTest::addColumn<bool>("expectUserFolder");
    // Only the program folder's writability decides; in every row a file already present in the
    // other place is ignored, so the rule does not look for an existing file.
    QTest::newRow("writable, no file yet") << false << false << false << false;
    QTest::newRow("writable, file beside the program") << false << true << false << false;
    QTest::newRow("writable, a per-user file does not count") << false << false << true << false;
    QTest::newRow("read-only, no per-user file yet") << true << false << false << true;
    QTest::newRow("read-only, per-user file") << true << false << true << true;
    QTest::newRow("read-only, a file beside the program does not count") << true << true << false << true;
}

void TestConfigLocation::ruleOnRealFolders()
{
    // Root may write into a folder that has no write bits, which would make the read-only rows
    // pick the program folder.
    STORMTAP_RUN_WITHOUT_ROOT_RIGHTS();
    QFETCH(bool, readOnly);
    QFETCH(bool, fileBesideProgram);
    QFETCH(bool, fileInUserFolder);
    QFETCH(bool, expectUserFolder);

    QTemporaryDir program;
    if (fileBesideProgram)
        QVERIFY(writeFile(program.filePath("GLAVEN.CFG"), "\"beside\"\r\n"));
    const QString userFile = m_home->dir.filePath(".config/stormtap/GLAVEN.CFG");
    if (fileInUserFolder) {
        QVERIFY(QDir(m_home->dir.path()).mkpath(".config/stormtap"));
        QVERIFY(writeFile(userFile, "\"per user\"\r\n"));
    }
    // Read and search for everyone but write for no one, so the folder cannot take a new file.
    if (readOnly)
        QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));

    // Confirms the permission change took hold before the rule is judged on it.
    QCOMPARE(QFileInfo(program.path()).isWritable(), !readOnly); // not root here
    const QString path = configFilePath(program.path());
    // Write permission comes back before the comparison because a failing QCOMPARE returns at
    // once, and the temporary folder and any GLAVEN.CFG inside must stay removable.
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(path, expectUserFolder ? userFile : program.filePath("GLAVEN.CFG"));
}

void TestConfigLocation::systemPrefixesKeepNoSettings_data()
{
    QTest::addColumn<QString>("programDirectory"); // below a temporary folder that stands in for /usr
    QTest::addColumn<bool>("expectUserFolder");
    QTest::newRow("below the prefix") << "usr/lib/stormtap" << true;
    QTest::newRow("the prefix itself") << "usr" << true;
    QTest::newRow("reached through a link") << "link-to-lib/stormtap" << true;
    // usr2 shares its first three letters with the prefix usr, so a prefix must match whole path
    // parts, not just the start of the text.
    QTest::newRow("a neighbour with a longer name") << "usr2/lib/stormtap" << false;
    QTest::newRow("a build folder") << "build/stormtap" << false;
}

// Writable folders all of them, root's included: below a system prefix the
// settings still go to the user's folder, so that removing the package leaves nothing.
void TestConfigLocation::systemPrefixesKeepNoSettings()
{
    QFETCH(QString, programDirectory);
    QFETCH(bool, expectUserFolder);
    QTemporaryDir root;
    for (const char *folder : {"usr/lib/stormtap", "usr2/lib/stormtap", "build/stormtap"})
        QVERIFY(QDir(root.path()).mkpath(folder));
    // The link points into usr/lib, so its row expects the user folder only if configFilePath
    // follows links before comparing with the prefixes.
    QVERIFY(QFile::link(root.filePath("usr/lib"), root.filePath("link-to-lib")));
    const QString program = root.filePath(programDirectory);
    // Every program folder here is writable, so only the prefix list can send the file to the
    // user's folder.
    QVERIFY(QFileInfo(program).isWritable());

    const QString path = configFilePath(program, {root.filePath("usr"), root.filePath("opt")});
    QCOMPARE(path, expectUserFolder ? m_home->dir.filePath(".config/stormtap/GLAVEN.CFG")
                                    : QDir(program).filePath("GLAVEN.CFG"));
}

void TestConfigLocation::installedPrefixesAreSystemPrefixes_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("system");
    QTest::newRow("the package") << "/usr/lib/stormtap" << true;
    QTest::newRow("/usr/local") << "/usr/local/lib/stormtap" << true;
    QTest::newRow("/opt") << "/opt/stormtap" << true;
    QTest::newRow("a home") << "/home/ann/.local/lib/stormtap" << false;
    QTest::newRow("a name that only starts alike") << "/usrdata/stormtap" << false;
}

void TestConfigLocation::installedPrefixesAreSystemPrefixes()
{
    QFETCH(QString, directory);
    QFETCH(bool, system);
    // Uses the real prefix list, so these rows pin /usr, /usr/local and /opt as system prefixes,
    // and a home folder and /usrdata as not.
    QCOMPARE(inSystemPrefix(directory, systemPrefixes()), system);
}

void TestConfigLocation::missingFolderIsMade()
{
    const QString path = m_home->dir.filePath(".config/stormtap/GLAVEN.CFG");
    // An empty string means success; both missing levels above the file are made in one call.
    QCOMPARE(makeConfigDirectory(path), QString());
    QVERIFY(QFileInfo(m_home->dir.filePath(".config/stormtap")).isDir());
    QCOMPARE(makeConfigDirectory(path), QString()); // there already
}

void TestConfigLocation::folderThatCannotBeMadeNamesTheFile()
{
    // A plain file named .config takes the place of the folder, so making .config/stormtap has to
    // fail.
    QVERIFY(writeFile(m_home->dir.filePath(".config"), "a file where the folder should be"));
    const QString path = m_home->dir.filePath(".config/stormtap/GLAVEN.CFG");
    const QString problem = makeConfigDirectory(path);
    // The message names the file that cannot be saved, not the folder, before saying why.
    QVERIFY2(problem.startsWith(QStringLiteral("Cannot save %1: ").arg(path)), qPrintable(problem));
    QVERIFY2(problem.contains("folder cannot be created"), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestConfigLocation)
#include "test_config_location.moc"
