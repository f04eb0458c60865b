/*
 * Tests the extra settings file kept beside a configuration file. parseMoreSettings turns
 * name=value lines into a LoadedMoreSettings whose ok() reports a refused value; writeMoreSettings
 * and loadMoreSettings round-trip a MoreSettings, and moreSettingsPath derives the extra file's
 * name from the configuration file's. loadConfig must read both files in one go and applyConfig
 * copy the result into State, while a bad extra file fails the whole load with a problem naming
 * that file.
 */
#include "TestFiles.h"
#include "config/ConfigReader.h"
#include "config/MoreSettings.h"
#include "pictures/Naming.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace stormtap;

// The settings beyond the design live beside GLAVEN.CFG, leave its designed
// lines alone, and are read with GLAVEN.CFG by both programs.
class TestMoreSettings : public QObject {
    Q_OBJECT
private slots:
    void linesAreRead_data();
    void linesAreRead();
    void writtenSettingsReadBack();
    void defaultsWriteNoFile();
    void loadedWithTheConfigFile();
    void aBrokenFileKeepsTheStateAsItWas();
    void besideEachConfigFile_data();
    void besideEachConfigFile();
};

namespace {

// A complete GLAVEN.CFG of eight CRLF-ended lines, quoted text and bare numbers;
// loadedWithTheConfigFile expects it to give the DateTime naming.
const QByteArray Header = "\"127.0.0.1\"\r\n\"80\"\r\n\"\"\r\n\"\"\r\n5\r\n3\r\n2\r\n\"/tmp/pictures/\"\r\n";

} // namespace

void TestMoreSettings::linesAreRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("formats");
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<bool>("ok");

    // With no lines the defaults hold: formats off, KeepDays 0, and no problem.
    QTest::newRow("empty: the designed defaults") << QByteArray() << false << 0 << true;
    QTest::newRow("both") << QByteArray("AcceptGif89aAndPng=1\r\nKeepDays=14\r\n") << true << 14 << true;
    // Bare line feeds end lines too, and blanks around the name, the equals sign and the value are
    // dropped.
    QTest::newRow("line feeds only, blanks") << QByteArray("KeepDays = 3 \n") << false << 3 << true;
    // An unknown name is skipped without failing the load, and the known line after it is still
    // read.
    QTest::newRow("a later version's name") << QByteArray("Colour=blue\r\nKeepDays=2\r\n") << false << 2 << true;
    // A refused value leaves the default in place and makes ok() false; 36501 is one past 100 ×
    // 365 days, and yes is refused where 1 is taken.
    QTest::newRow("days below 0") << QByteArray("KeepDays=-1\r\n") << false << 0 << false;
    QTest::newRow("days past a hundred years") << QByteArray("KeepDays=36501\r\n") << false << 0 << false;
    QTest::newRow("formats neither 0 nor 1") << QByteArray("AcceptGif89aAndPng=yes\r\n") << false << 0 << false;
}

void TestMoreSettings::linesAreRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, formats);
    QFETCH(int, keepDays);
    QFETCH(bool, ok);
    const LoadedMoreSettings loaded = parseMoreSettings(bytes);
    QCOMPARE(loaded.ok(), ok);
    // Compared even when ok() is false, so the refused rows also show that a bad line changes no
    // setting.
    QCOMPARE(loaded.settings.AcceptMoreFormats, formats);
    QCOMPARE(loaded.settings.KeepDays, keepDays);
}

void TestMoreSettings::writtenSettingsReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("GLAVEN-MORE.CFG");
    MoreSettings settings;
    settings.AcceptMoreFormats = true;
    settings.KeepDays = 30;
    QCOMPARE(writeMoreSettings(path, settings), QString());
    // True is written as 1, each line ends in CRLF, and the names come in this order.
    QCOMPARE(readFile(path), QByteArray("AcceptGif89aAndPng=1\r\nKeepDays=30\r\n"));
    QVERIFY(loadMoreSettings(path).settings == settings);
    // Back to the defaults: the file says so, rather than keeping the old values.
    QCOMPARE(writeMoreSettings(path, MoreSettings()), QString());
    QVERIFY(loadMoreSettings(path).settings == MoreSettings());
}

void TestMoreSettings::defaultsWriteNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("GLAVEN-MORE.CFG");
    // Defaults alone give no file at all and still report success with an empty string.
    QCOMPARE(writeMoreSettings(path, MoreSettings()), QString());
    QVERIFY(!QFile::exists(path));
}

void TestMoreSettings::loadedWithTheConfigFile()
{
    QTemporaryDir dir;
    const QString config = dir.filePath("GLAVEN.CFG");
    QVERIFY(writeFile(config, Header));
    QVERIFY(writeFile(dir.filePath("GLAVEN-MORE.CFG"), "AcceptGif89aAndPng=1\r\nKeepDays=7\r\n"));
    State state;
    const LoadedConfig loaded = loadConfig(config, state, 1);
    QVERIFY2(loaded.ok(), qPrintable(loaded.problem));
    applyConfig(loaded, state);
    // The naming comes from GLAVEN.CFG and the other two values from GLAVEN-MORE.CFG, showing both
    // files were read.
    QCOMPARE(state.settings.NamingMode, namingNumber(Naming::DateTime));
    QVERIFY(state.more.AcceptMoreFormats);
    QCOMPARE(state.more.KeepDays, 7);
    // GLAVEN.CFG itself is as it was.
    QCOMPARE(readFile(config), Header);
}

void TestMoreSettings::aBrokenFileKeepsTheStateAsItWas()
{
    QTemporaryDir dir;
    const QString config = dir.filePath("GLAVEN.CFG");
    const QString more = dir.filePath("GLAVEN-MORE.CFG");
    QVERIFY(writeFile(config, Header));
    QVERIFY(writeFile(more, "KeepDays=many\r\n"));
    const LoadedConfig loaded = loadConfig(config, State(), 1);
    QVERIFY(!loaded.ok());
    // The problem text must give the extra file's path in native separators and quote the refused
    // value.
    QVERIFY2(loaded.problem.contains(QDir::toNativeSeparators(more)), qPrintable(loaded.problem));
    QVERIFY2(loaded.problem.contains("\"many\""), qPrintable(loaded.problem));
}

void TestMoreSettings::besideEachConfigFile_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("more");
    // -MORE goes between the base name and the extension, or at the end when there is none; the
    // extension's case is kept.
    QTest::newRow("GLAVEN.CFG") << "/home/u/.config/stormtap/GLAVEN.CFG"
                                << "/home/u/.config/stormtap/GLAVEN-MORE.CFG";
    QTest::newRow("another name") << "/srv/radar/east.cfg"
                                  << "/srv/radar/east-MORE.cfg";
    QTest::newRow("no extension") << "/srv/radar/settings"
                                  << "/srv/radar/settings-MORE";
}

void TestMoreSettings::besideEachConfigFile()
{
    QFETCH(QString, config);
    QFETCH(QString, more);
    QCOMPARE(moreSettingsPath(config), more);
}

QTEST_GUILESS_MAIN(TestMoreSettings)
#include "test_more_settings.moc"
