/*
 * Runs loadCatalogue against five situations at the SITES.DAT path (no file, two whole sites, a
 * second site cut short, a directory, a missing parent folder) under each MissingSitesFile choice.
 * Each row of loads_data names the situation and the choice, then gives what must follow:
 * LastSiteIndex, whether a file was made, and the start of any problem text. loads builds the
 * situation in a fresh temporary directory, seeds LastSiteIndex with 7, loads, and checks all
 * three.
 */
#include "catalogue/CatalogueFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace stormtap;

namespace {
// What stands at the path before the catalogue is loaded.
enum class Found { Missing, Sites, HalfSite, Directory, NoFolder };
} // namespace

// Lets QTest data columns hold these enum types.
Q_DECLARE_METATYPE(Found)
Q_DECLARE_METATYPE(stormtap::MissingSitesFile)

// The one catalogue loader of Stormtap and the viewer: whether a missing file is
// made, what the state holds afterwards and how a problem is worded.
class TestCatalogueFile : public QObject {
    Q_OBJECT

private slots:
    void loads_data();
    void loads();
};

void TestCatalogueFile::loads_data()
{
    QTest::addColumn<Found>("found");
    QTest::addColumn<MissingSitesFile>("missing");
    QTest::addColumn<int>("lastSiteIndex");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("problem"); // %1 is the path; empty when all was read

    const auto create = MissingSitesFile::Create;
    const auto leave = MissingSitesFile::Leave;
    const auto report = MissingSitesFile::Report;
    // Create on a missing file makes an empty one, so no site is read and LastSiteIndex becomes
    // -1; Leave reads nothing and makes nothing, so the seeded 7 survives.
    QTest::newRow("missing, made empty") << Found::Missing << create << -1 << true << QString();
    QTest::newRow("missing, left alone") << Found::Missing << leave << 7 << false << QString();
    QTest::newRow("missing where nothing is written")
        << Found::Missing << report << -1 << false << "Cannot read %1: there is no such file";
    // Two whole sites give LastSiteIndex 1, the zero-based index of the second, whichever choice
    // is given.
    QTest::newRow("sites read where nothing is written") << Found::Sites << report << 1 << false << QString();
    QTest::newRow("sites read") << Found::Sites << create << 1 << false << QString();
    QTest::newRow("sites read without making") << Found::Sites << leave << 1 << false << QString();
    // The second line holds only its first item, so the first site is kept (index 0), and the
    // problem counts sites from 1.
    QTest::newRow("half a site keeps the first")
        << Found::HalfSite << create << 0 << false << "%1: it ends in the middle of site 2";
    QTest::newRow("half a site, viewer") << Found::HalfSite << leave << 0 << false
                                         << "%1: it ends in the middle of site 2";
    QTest::newRow("a directory is not read")
        << Found::Directory << create << -1 << false << "Cannot read %1: it is a directory";
    QTest::newRow("a directory, viewer") << Found::Directory << leave << -1 << false
                                         << "Cannot read %1: it is a directory";
    // The folder "gone" is never made, so creating the file fails; only the start of the text is
    // fixed, and nothing after the colon is checked.
    QTest::newRow("no folder to make it in") << Found::NoFolder << create << -1 << false << "Cannot create %1: ";
}

void TestCatalogueFile::loads()
{
    QFETCH(Found, found);
    QFETCH(MissingSitesFile, missing);
    QFETCH(int, lastSiteIndex);
    QFETCH(bool, created);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("SITES.DAT"));
    if (found == Found::NoFolder)
        path = dir.filePath(QStringLiteral("gone/SITES.DAT"));
    if (found == Found::Directory)
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("SITES.DAT")));
    if (found == Found::Sites || found == Found::HalfSite) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"KAAA Albany, NY\",\"KAAA\",1\r\n");
        file.write(found == Found::Sites ? "\"KBBB Boston, MA\",\"KBBB\",3\r\n" : "\"KBBB Boston, MA\"\r\n");
    }

    // The state holds two large tables; keep it off the stack.
    auto state = std::make_unique<State>();
    state->LastSiteIndex = 7; // left as it is only when nothing is read
    const LoadedCatalogue loaded = loadCatalogue(path, *state, missing);

    QCOMPARE(int(state->LastSiteIndex), lastSiteIndex);
    QCOMPARE(loaded.created, created);
    if (problem.isEmpty())
        QCOMPARE(loaded.problem, QString());
    else
        QVERIFY2(loaded.problem.startsWith(problem.arg(QDir::toNativeSeparators(path))), qPrintable(loaded.problem));
    // For a missing file, whether it now exists must match created, so Leave and Report must leave
    // no file behind.
    if (found == Found::Missing)
        QCOMPARE(QFileInfo::exists(path), created);
    if (found == Found::Missing && created)
        QCOMPARE(QFileInfo(path).size(), 0);
}

QTEST_GUILESS_MAIN(TestCatalogueFile)
#include "test_catalogue_file.moc"
