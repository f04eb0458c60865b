/*
 * Tests the "Date and time" archive. It checks how names are made from a Last-Modified header and
 * read back, how a picture is stored without overwriting anything and without duplicating what is
 * already there, and that stored files get the picture's time as their modification time. It also
 * checks rotation of sequential GIF and PNG slots, and how pruneArchive picks old files while
 * sparing other files and the newest picture of each prefix. Each test works in a fresh
 * QTemporaryDir, writes and reads files with the helpers from TestFiles.h, and compares
 * name-sorted lists of files.
 */
#include "TestFiles.h"
#include "pictures/PictureNames.h"
#include "store/ArchiveFiles.h"
#include "store/ImageFiles.h"
#include "store/PictureStore.h"
#include "store/Retention.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace stormtap;

// The archive ("Date and time" names) never overwrites, keeps a picture once,
// and prunes only its own old files; every stored file carries the picture's
// Last-Modified as its modification time.
class TestArchiveFiles : public QObject {
    Q_OBJECT
private slots:
    void archiveNames_data();
    void archiveNames();
    void archiveNamesReadBack_data();
    void archiveNamesReadBack();
    void differentPicturesGetNamesOfTheirOwn();
    void whatStandsAtANameIsNeverReplaced();
    void storedFilesCarryTheirLastModified_data();
    void storedFilesCarryTheirLastModified();
    void rotationMovesPngWithGif();
    void retentionRemovesOnlyOldFilesOfOurOwn();
    void retentionKeepsTheNewestWhateverItsAge();
    void retentionKeepsTheLastNumberOfTheNewestSecond_data();
    void retentionKeepsTheLastNumberOfTheNewestSecond();
};

namespace {

// The same instant as "Sun, 13 Dec 2026 01:08:12 GMT", so archive names read back to Now, and
// retention ages are measured from it: 6 Dec 02:00:00 is still within seven days, while 5 Dec
// 23:59:59 is not.
const QDateTime Now(QDate(2026, 12, 13), QTime(1, 8, 12), QTimeZone::utc());

// Paths are built as directory + name throughout, so the directory carries its trailing separator.
QString directoryOf(const QTemporaryDir &dir) { return dir.path() + QDir::separator(); }

// Only regular files, in name order; hidden files and subdirectories are left out, so a directory
// standing at an archive name does not show up here.
QStringList files(const QString &directory) { return QDir(directory).entryList(QDir::Files, QDir::Name); }

} // namespace

void TestArchiveFiles::archiveNames_data()
{
    QTest::addColumn<QString>("lastModified");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name"); // empty: no name can be made
    // The name is the prefix, "_", the UTC date as yyyyMMdd, "_", the time as hhmmss, and then the
    // extension.
    QTest::newRow("RFC 1123") << "Sun, 13 Dec 2026 01:08:12 GMT"
                              << ".gif"
                              << "KOKX_20261213_010812.gif";
    QTest::newRow("PNG") << "Sun, 13 Dec 2026 01:08:12 GMT"
                         << ".png"
                         << "KOKX_20261213_010812.png";
    QTest::newRow("end of a year") << "Thu, 31 Dec 2026 23:59:59 GMT"
                                   << ".gif"
                                   << "KOKX_20261231_235959.gif";
    // Only the GMT form is accepted; a header with no zone or with a numeric offset gives no name,
    // even though it states a valid time.
    QTest::newRow("no zone") << "Sun, 13 Dec 2026 01:08:12"
                             << ".gif" << QString();
    QTest::newRow("another zone") << "Sun, 13 Dec 2026 01:08:12 +0100"
                                  << ".gif" << QString();
    QTest::newRow("no such day") << "Mon, 31 Feb 2026 01:08:12 GMT"
                                 << ".gif" << QString();
    QTest::newRow("hour 24") << "Sun, 13 Dec 2026 24:08:12 GMT"
                             << ".gif" << QString();
    // Trailing text after the zone is rejected, so nothing from the header can put a path into a
    // file name.
    QTest::newRow("a path in it") << "Sun, 13 Dec 2026 01:08:12 GMT/../x"
                                  << ".gif" << QString();
    QTest::newRow("empty") << ""
                           << ".gif" << QString();
}

void TestArchiveFiles::archiveNames()
{
    QFETCH(QString, lastModified);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QCOMPARE(archiveName("KOKX", lastModified, extension), name);
    // The DateTime picture store must give the same name as archiveName for every row, including
    // the rows that give none.
    QCOMPARE(pictureStore(Naming::DateTime).newName("KOKX", 5, lastModified, extension), name);
}

void TestArchiveFiles::archiveNamesReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("time"); // invalid: not an archive name of KOKX
    QTest::newRow("plain") << "KOKX_20261213_010812.gif" << Now;
    // numberedArchiveName inserts "-2" before the extension, the same form the store gives a
    // second picture of one second.
    QTest::newRow("numbered") << numberedArchiveName("KOKX_20261213_010812.gif", 2) << Now;
    QTest::newRow("PNG, numbered 12") << "KOKX_20261213_010812-12.png" << Now;
    // Numbering starts at 2, because the unnumbered name is the first picture, so "-1" is not read
    // as an archive name.
    QTest::newRow("numbered 1 is never made") << "KOKX_20261213_010812-1.gif" << QDateTime();
    QTest::newRow("time stamp") << "KOKX_0108.gif" << QDateTime();
    QTest::newRow("sequential") << "KOKX1.gif" << QDateTime();
    // The prefix must be followed directly by "_" and the date; "KOKXanb" is a different prefix,
    // not KOKX with extra text.
    QTest::newRow("another prefix") << "KOKXanb_20261213_010812.gif" << QDateTime();
    QTest::newRow("another extension") << "KOKX_20261213_010812.txt" << QDateTime();
    QTest::newRow("no such month") << "KOKX_20261313_010812.gif" << QDateTime();
}

void TestArchiveFiles::archiveNamesReadBack()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, time);
    QCOMPARE(readArchiveName("KOKX", name).time, time);
}

void TestArchiveFiles::differentPicturesGetNamesOfTheirOwn()
{
    QTemporaryDir dir;
    const QString directory = directoryOf(dir);
    const QString name = "KOKX_20261213_010812.gif";

    // A first store under a free name keeps that name and is not a repeat.
    const StoreResult first = storeArchivePicture(directory, name, "picture one", Now);
    QVERIFY2(first.ok(), qPrintable(first.problem));
    QCOMPARE(first.name, name);
    QVERIFY(!first.repeat);

    // The same bytes under the same name are reported as a repeat at that name, and no new file is
    // written.
    const StoreResult repeat = storeArchivePicture(directory, name, "picture one", Now);
    QCOMPARE(repeat.name, name);
    QVERIFY(repeat.repeat);

    // Different bytes for the same second get the next free number: -2, then -3.
    const StoreResult second = storeArchivePicture(directory, name, "picture two", Now);
    QCOMPARE(second.name, QString("KOKX_20261213_010812-2.gif"));
    QVERIFY(!second.repeat);
    const StoreResult third = storeArchivePicture(directory, name, "picture three", Now);
    QCOMPARE(third.name, QString("KOKX_20261213_010812-3.gif"));
    // Picture two is found at its numbered name even though the base name is asked for, so the
    // repeat check looks through the numbered names too.
    QVERIFY(storeArchivePicture(directory, name, "picture two", Now).repeat);

    // '-' sorts before '.', so the numbered names come before the plain one in name order.
    QCOMPARE(files(directory), (QStringList{"KOKX_20261213_010812-2.gif", "KOKX_20261213_010812-3.gif", name}));
    QCOMPARE(readFile(directory + name), QByteArray("picture one"));
    QCOMPARE(readFile(directory + "KOKX_20261213_010812-2.gif"), QByteArray("picture two"));
    QCOMPARE(readFile(directory + "KOKX_20261213_010812-3.gif"), QByteArray("picture three"));
    // No temporary file stays behind.
    QCOMPARE(QDir(directory).entryList(QDir::Hidden | QDir::Files).size(), 3);
}

void TestArchiveFiles::whatStandsAtANameIsNeverReplaced()
{
    QTemporaryDir dir;
    const QString directory = directoryOf(dir);
    const QString name = "KOKX_20261213_010812.gif";
    QVERIFY(writeFile(directory + "elsewhere.gif", "someone's file"));
    // A symbolic link at the base name and a directory at the -2 name leave -3 as the first free
    // name.
    QVERIFY(QFile::link(directory + "elsewhere.gif", directory + name));
    QVERIFY(QDir(directory).mkdir("KOKX_20261213_010812-2.gif"));

    const StoreResult store = storeArchivePicture(directory, name, "someone's file", Now);
    QVERIFY2(store.ok(), qPrintable(store.problem));
    // A link is not the archive's picture, even when what it names has the same bytes.
    QCOMPARE(store.name, QString("KOKX_20261213_010812-3.gif"));
    QVERIFY(!store.repeat);
    // The link and the file it points to are left exactly as they were.
    QVERIFY(QFileInfo(directory + name).isSymLink());
    QCOMPARE(readFile(directory + "elsewhere.gif"), QByteArray("someone's file"));
}

void TestArchiveFiles::storedFilesCarryTheirLastModified_data()
{
    // The raw naming number, 0 for time stamps and 1 for sequential names, is turned back into a
    // Naming with namingOf.
    QTest::addColumn<int>("mode");
    QTest::newRow("time stamp") << 0;
    QTest::newRow("sequential") << 1;
    QTest::newRow("date and time") << int(namingNumber(Naming::DateTime));
}

void TestArchiveFiles::storedFilesCarryTheirLastModified()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString directory = directoryOf(dir);
    const QString lastModified = "Sun, 13 Dec 2026 01:08:12 GMT";
    // Three days off the header's time, so the check shows that the file's time comes from the
    // NewPicture's time field and not from the Last-Modified text.
    const QDateTime time = Now.addDays(-3);
    const PictureStore &store = pictureStore(namingOf(quint8(mode)));
    const QString name = store.newName("KOKX", 3, lastModified, PictureSuffix);
    QVERIFY(store.store(NewPicture{directory, "KOKX", 3, name, "GIF87a", time}, nullptr).ok());
    // The time is compared in UTC so that the local zone of the test machine does not matter.
    QCOMPARE(QFileInfo(directory + name).lastModified().toUTC(), time);
}

void TestArchiveFiles::rotationMovesPngWithGif()
{
    QTemporaryDir dir;
    const QString directory = directoryOf(dir);
    // Odd slots are written with PictureSuffix and even slots with PngSuffix, each holding its own
    // number as its content.
    for (int i = 1; i <= 9; ++i)
        QVERIFY(writeFile(directory + sequentialName("KENX", qint16(i), i % 2 ? PictureSuffix : PngSuffix),
                          QByteArray::number(i)));
    // With rotation on, storing slot 10 moves each file down one slot with its own extension. The
    // file in slot 1 is dropped, slot 2's PNG (content "2") becomes KENX1.png, and the new picture
    // lands in slot 9.
    QCOMPARE(storeImageFile(directory, sequentialName("KENX", 10, PngSuffix), "KENX", true, "new"), QString());
    QCOMPARE(files(directory), (QStringList{"KENX1.png", "KENX2.gif", "KENX3.png", "KENX4.gif", "KENX5.png",
                                            "KENX6.gif", "KENX7.png", "KENX8.gif", "KENX9.png"}));
    QCOMPARE(readFile(directory + "KENX1.png"), QByteArray("2"));
    QCOMPARE(readFile(directory + "KENX9.png"), QByteArray("new"));
    // A slot holds one picture: a GIF stored where a PNG was takes its place.
    QCOMPARE(storeImageFile(directory, "KENX3.gif", "KENX", false, "gif"), QString());
    // Once removeOtherFormatTwin has run, slot 3 holds only the GIF; the PNG that stood there is
    // gone.
    QCOMPARE(removeOtherFormatTwin(directory, "KENX3.gif"), QString());
    QVERIFY(!QFile::exists(directory + "KENX3.png"));
}

void TestArchiveFiles::retentionRemovesOnlyOldFilesOfOurOwn()
{
    QTemporaryDir dir;
    const QString directory = directoryOf(dir);
    const QStringList kept = {
        "KOKX_20261213_010812.gif", // today
        "KOKX_20261206_020000.png", // within the 7 days
        "KOKX_0108.gif",            // time stamp names are not the archive's
        "KOKX1.gif",                // nor sequential ones
        "KOKX_20200101_000000.txt", // nor other files
        "notes.txt",
        "KABR_20200101_000000.gif",   // a prefix not in the fetch list
        "KENXanb_20261213_000000.gif" // the newest of KENXanb
    };
    // Only names that read back as archive names of a listed prefix, and that are older than the
    // kept days, are removed; a numbered name counts by its time.
    const QStringList old = {"KOKX_20261205_235959.gif", "KOKX_20261201_000000-2.gif", "KOKX_20251213_010812.png",
                             "KENXanb_20261101_000000.gif"};
    for (const QString &name : kept + old)
        QVERIFY(writeFile(directory + name, "x"));

    // The removed names come back in name order, which is why both expected lists are sorted
    // before they are compared.
    const QStringList removed = pruneArchive(directory, {"KOKX", "KENXanb"}, 7, Now);
    QStringList expectedRemoved = old;
    expectedRemoved.sort();
    QCOMPARE(removed, expectedRemoved);
    QStringList expectedKept = kept;
    expectedKept.sort();
    QCOMPARE(files(directory), expectedKept);
    // 0 days keeps everything.
    QVERIFY(writeFile(directory + "KOKX_20000101_000000.gif", "x"));
    // A retention of 0 days removes nothing, even a file from the year 2000.
    QVERIFY(pruneArchive(directory, {"KOKX"}, 0, Now).isEmpty());
}

void TestArchiveFiles::retentionKeepsTheNewestWhateverItsAge()
{
    QTemporaryDir dir;
    const QString directory = directoryOf(dir);
    for (const char *name : {"KOKX_20250101_000000.gif", "KOKX_20250301_000000.gif", "KOKX_20250201_000000.gif"})
        QVERIFY(writeFile(directory + name, "x"));
    // All three files are older than the one day kept; the newest by its time stays, and the
    // others are returned in name order.
    QCOMPARE(pruneArchive(directory, {"KOKX"}, 1, Now),
             (QStringList{"KOKX_20250101_000000.gif", "KOKX_20250201_000000.gif"}));
    QCOMPARE(files(directory), QStringList{"KOKX_20250301_000000.gif"});
    // A second run finds only the newest file and removes nothing.
    QVERIFY(pruneArchive(directory, {"KOKX"}, 1, Now).isEmpty());
}

void TestArchiveFiles::retentionKeepsTheLastNumberOfTheNewestSecond_data()
{
    // Every picture is older than the one day kept: only the newest stays.
    const QString x = "KOKX_20250301_000000", older = "KOKX_20250201_000000";
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("kept");
    QTest::newRow("X, X-2") << QStringList{x + ".gif", x + "-2.gif"} << x + "-2.gif";
    QTest::newRow("X, X-2, X-9") << QStringList{x + ".gif", x + "-2.gif", x + "-9.gif"} << x + "-9.gif";
    // -10 is kept over -9 although it sorts first as text, so the numbers are compared as numbers.
    QTest::newRow("X-9, X-10") << QStringList{x + "-9.gif", x + "-10.gif"} << x + "-10.gif";
    QTest::newRow("X, X-2, X-9, X-10") << QStringList{x + ".gif", x + "-2.gif", x + "-9.gif", x + "-10.gif"}
                                       << x + "-10.gif";
    // Files of an older second go regardless of their numbers; only the newest second decides
    // which file is kept.
    QTest::newRow("an older second's pictures go")
        << QStringList{older + ".gif", older + "-2.gif", older + "-10.gif", x + ".gif", x + "-2.gif"} << x + "-2.gif";
    QTest::newRow("a newer second without -N beats an older -10")
        << QStringList{older + "-9.gif", older + "-10.gif", x + ".gif"} << x + ".gif";
    // The number decides before the extension: -10.gif outranks both -9.png and -2.png.
    QTest::newRow("the number counts before the format")
        << QStringList{x + "-2.png", x + "-10.gif", x + "-9.png"} << x + "-10.gif";
    // When the time and the number are the same, the PNG is kept; X.png still loses to X-2.gif and
    // X-2.png because it has no number.
    QTest::newRow("a PNG beats a GIF of the same time and number")
        << QStringList{x + "-2.gif", x + "-2.png", x + ".png"} << x + "-2.png";
}

// Pictures of one second are numbered in the order they were stored: the
// newest is the one with the highest number, whatever the names' text order.
void TestArchiveFiles::retentionKeepsTheLastNumberOfTheNewestSecond()
{
    QFETCH(QStringList, names);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString directory = directoryOf(dir);
    for (const QString &name : names)
        QVERIFY(writeFile(directory + name, "x"));
    QStringList removed = names;
    removed.removeOne(kept);
    removed.sort();
    // Every name but the kept one is removed, in name order.
    QCOMPARE(pruneArchive(directory, {"KOKX"}, 1, Now), removed);
    QCOMPARE(files(directory), QStringList{kept});
    // Running the pruning again is a no-op once only the newest picture remains.
    QVERIFY(pruneArchive(directory, {"KOKX"}, 1, Now).isEmpty());
}

QTEST_GUILESS_MAIN(TestArchiveFiles)
#include "test_archive_files.moc"
