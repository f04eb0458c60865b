/*
 * Tests findCollection, which reads a program folder's SITES.DAT catalogue and GLAVEN.CFG settings
 * and returns a CollectionSource: the image directory, the entries to show, whether entries must
 * be discovered from the folder's files, and a problem text for the user. Before each test, init
 * makes fresh program and image folders and writes the catalogue. Each test then writes or leaves
 * out the settings, calls findCollection with no folder or with a folder named on the command
 * line, and checks the result. The discovery test also hands the source to CollectionModel, which
 * reads the folder off the UI thread, so it waits for the model with QTRY.
 */
#include "CollectionModel.h"
#include "CollectionSource.h"
#include "Pictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace stormtap::viewer;

namespace {

// Catalogue records of three CRLF lines each: a quoted name with place, a quoted site, then a
// number. Its names are what discovered and full-address entries are named from.
const QByteArray Sites = "\"KENX Albany, NY\"\r\n\"KENX\"\r\n1\r\n"
                         "\"KOKX New York City, NY\"\r\n\"KOKX\"\r\n1\r\n"
                         "\"KFFC Atlanta, GA\"\r\n\"KFFC\"\r\n2\r\n";

// Seven leading settings precede the image directory, then fetch-list entries of three lines each:
// a quoted prefix or file name, a quoted display text with runs of blanks, and a number. KENX is
// listed twice, so the tests can show that a repeated prefix makes only one tile.
QByteArray config(const QString &imageDirectory)
{
    return "\"127.0.0.1\"\r\n8080\r\n\"demo\"\r\n\"demo\"\r\n3\r\n30000\r\n1\r\n\"" + imageDirectory.toUtf8() +
           "\"\r\n"
           "\"KENX\"\r\n\"Albany, NY     Base Reflectivity\"\r\n0\r\n"
           "\"KENXanbv.gif\"\r\n\"Albany, NY     Base Velocity\"\r\n1\r\n"
           "\"KENX\"\r\n\"Albany, NY     Base Reflectivity\"\r\n0\r\n"
           "\"KFFCxn1r.gif\"\r\n\"Atlanta, GA    1-Hr Precip Total\"\r\n2\r\n";
}

// Gives the prefixes in entry order, so that a test can compare order and duplicates in one
// QCOMPARE.
QStringList prefixes(const CollectionSource &source)
{
    QStringList result;
    for (const CollectionEntry &entry : source.entries)
        result << entry.prefix;
    return result;
}

} // namespace

class TestCollectionSource : public QObject {
    Q_OBJECT
private slots:
    void init();
    void configuredCollection();
    void fullAddressTilesReadAsTheFetchList();
    void configuredFolderNamedOnTheCommandLine();
    void otherFolderIsDiscovered();
    void missingFolderIsSaid();
    void configuredFolderNotThereYet();
    void noConfigurationYet();
    void brokenConfigurationIsSaid();

private:
    // Fresh per test (Qt calls init before each test function), so no test sees another's
    // GLAVEN.CFG or pictures.
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_images;
};

void TestCollectionSource::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_images = std::make_unique<QTemporaryDir>();
    QVERIFY(writeFile(m_program->filePath(QStringLiteral("SITES.DAT")), Sites));
}

void TestCollectionSource::configuredCollection()
{
    // The trailing slash is kept: the directory comes back exactly as configured.
    QVERIFY(writeFile(m_program->filePath(QStringLiteral("GLAVEN.CFG")), config(m_images->path() + QLatin1Char('/'))));
    const CollectionSource source = findCollection(m_program->path(), QString());
    QCOMPARE(source.problem, QString());
    QCOMPARE(source.directory, m_images->path() + QLatin1Char('/'));
    QVERIFY(!source.discover);
    // One tile per prefix, in fetch-list order; blanks of the display text folded.
    QCOMPARE(prefixes(source), (QStringList{"KENX", "KENXanb", "KFFCxn1"}));
    // From "KENXanbv.gif" the prefix drops the last letter and the extension, giving "KENXanb",
    // and five blanks fold to one.
    QCOMPARE(source.entries[1].displayText, QStringLiteral("Albany, NY Base Velocity"));
}

// A full address saved with itself as its text (as earlier versions did) shows
// the text the fetch list shows; one with a text of its own keeps it.
void TestCollectionSource::fullAddressTilesReadAsTheFetchList()
{
    const QByteArray addresses = "\"http://127.0.0.1:20100/ridge/standard/KOKX_N0R_0.gif\"\r\n"
                                 "\"http://127.0.0.1:20100/ridge/standard/KOKX_N0R_0.gif\"\r\n0\r\n"
                                 "\"http://127.0.0.1:20100/ridge/standard/KENX_N0V_0.gif\"\r\n"
                                 "\"Albany velocity\"\r\n0\r\n";
    QVERIFY(writeFile(m_program->filePath(QStringLiteral("GLAVEN.CFG")),
                      config(m_images->path() + QLatin1Char('/')) + addresses));
    const CollectionSource source = findCollection(m_program->path(), QString());
    QCOMPARE(source.problem, QString());
    // Three tiles from the base configuration (the repeated KENX dropped) plus the two full
    // addresses.
    QCOMPARE(source.entries.size(), size_t(5));
    QCOMPARE(source.entries[3].displayText, QStringLiteral("KOKX Base Reflectivity (127.0.0.1)"));
    QCOMPARE(source.entries[4].displayText, QStringLiteral("Albany velocity"));
}

void TestCollectionSource::configuredFolderNamedOnTheCommandLine()
{
    QVERIFY(writeFile(m_program->filePath(QStringLiteral("GLAVEN.CFG")), config(m_images->path() + QLatin1Char('/'))));
    // "/./" names the configured folder by another spelling, and it still counts as that folder,
    // so the fetch list is used instead of discovery.
    const CollectionSource source = findCollection(m_program->path(), m_images->path() + QStringLiteral("/./"));
    QVERIFY(!source.discover);
    QCOMPARE(prefixes(source), (QStringList{"KENX", "KENXanb", "KFFCxn1"}));
}

void TestCollectionSource::otherFolderIsDiscovered()
{
    QVERIFY(writeFile(m_program->filePath(QStringLiteral("GLAVEN.CFG")), config(m_images->path() + QLatin1Char('/'))));
    QTemporaryDir other;
    // KOKX1 and KOKX2 share the prefix KOKX and make one entry with two files; digits and an
    // "_0812" suffix are not part of a prefix, and readme.txt is not a picture.
    for (const char *name : {"KOKX1.gif", "KOKX2.gif", "KENXanb_0812.gif", "ABCDEFG3.gif", "readme.txt"})
        QVERIFY(writeFile(other.filePath(QLatin1String(name)), "GIF87a"));
    const CollectionSource source = findCollection(m_program->path(), other.path());
    QCOMPARE(source.problem, QString());
    QCOMPARE(source.directory, other.path());
    QVERIFY(source.discover);
    QVERIFY(source.entries.empty()); // found when the folder is read

    CollectionModel model;
    model.setSource(source);
    // setSource returns before the folder has been read.
    QVERIFY(model.isReading()); // off the UI thread
    QTRY_VERIFY(!model.isReading());
    QStringList found;
    for (int row = 0; row < model.rowCount(); ++row)
        found << model.entry(row).prefix;
    // Discovered entries come out sorted by prefix, not in file order.
    QCOMPARE(found, (QStringList{"ABCDEFG", "KENXanb", "KOKX"}));
    // Named from the catalogue where a site and product have the prefix.
    QCOMPARE(model.entry(0).displayText, QStringLiteral("ABCDEFG"));
    QCOMPARE(model.entry(1).displayText, QStringLiteral("Albany, NY Base Velocity"));
    QCOMPARE(model.entry(2).displayText, QStringLiteral("New York City, NY Base Reflectivity"));
    QCOMPARE(int(model.files(2).size()), 2);

    // A new prefix in the folder becomes a new entry.
    QVERIFY(writeFile(other.filePath(QStringLiteral("KFFCxn1_0812.gif")), "GIF87a"));
    // Only a refresh picks up the new file; QTRY waits for the background read.
    model.refresh();
    QTRY_COMPARE(model.rowCount(), 4);
    QCOMPARE(model.entry(3).displayText, QStringLiteral("Atlanta, GA 1-Hr Precip Total"));
}

void TestCollectionSource::missingFolderIsSaid()
{
    // Never made, so findCollection must report it rather than fail.
    const QString gone = m_images->filePath(QStringLiteral("gone"));
    const CollectionSource source = findCollection(m_program->path(), gone);
    QVERIFY(source.entries.empty());
    QCOMPARE(source.problem, QStringLiteral("%1 is no folder: its pictures show as soon as it is made.")
                                 .arg(QDir::toNativeSeparators(gone)));
}

void TestCollectionSource::configuredFolderNotThereYet()
{
    // The folder named in the settings is not made, yet the fetch-list entries are still given.
    const QString later = m_images->filePath(QStringLiteral("later/"));
    QVERIFY(writeFile(m_program->filePath(QStringLiteral("GLAVEN.CFG")), config(later)));
    const CollectionSource source = findCollection(m_program->path(), QString());
    QCOMPARE(prefixes(source), (QStringList{"KENX", "KENXanb", "KFFCxn1"}));
    QCOMPARE(source.problem, QStringLiteral("The image directory %1 is not there yet: its pictures show as soon as "
                                            "Stormtap stores them.")
                                 .arg(QDir::toNativeSeparators(later)));
}

void TestCollectionSource::noConfigurationYet()
{
    const CollectionSource source = findCollection(m_program->path(), QString());
    QVERIFY(source.entries.empty());
    QVERIFY(source.directory.isEmpty());
    // Only the start is fixed; the full text is printed if the check fails.
    QVERIFY2(source.problem.startsWith(QStringLiteral("No image directory is set up yet")), qPrintable(source.problem));
}

void TestCollectionSource::brokenConfigurationIsSaid()
{
    // Settings cut short after the server and port.
    QVERIFY(writeFile(m_program->filePath(QStringLiteral("GLAVEN.CFG")), "\"127.0.0.1\"\r\n8080\r\n"));
    const CollectionSource source = findCollection(m_program->path(), QString());
    QVERIFY(source.entries.empty());
    QVERIFY2(source.problem.startsWith(QStringLiteral("Cannot use ")), qPrintable(source.problem));
    QVERIFY2(source.problem.contains(QStringLiteral("GLAVEN.CFG")), qPrintable(source.problem));
}

QTEST_GUILESS_MAIN(TestCollectionSource)
#include "test_collection_source.moc"
