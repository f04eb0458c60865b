/*
 * Qt Test cases for the image store: how picture file names come from a prefix and a header time
 * or a sequence number, which paths and names are refused, and how storeImageFile writes, replaces
 * and rotates the numbered files 1 to 9 of a directory. The disk cases fill a small file system,
 * plant leftover temporary files, or run the STORE_WITH_FAULTS helper as a child process that is
 * cut before a chosen step and prints its calls. After any of these, the next run's tidying and
 * store must leave every picture in order. Each case makes its own QTemporaryDir, so no state
 * passes between rows.
 */
#include "SmallFileSystem.h"
#include "SystemText.h"
#include "TestFiles.h"
#include "store/ImageFiles.h"
#include "store/PictureStore.h"
#include "store/SequentialPosition.h"
#include "store/SequentialRotation.h"
#include "store/TemporaryImageFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace stormtap;

// Each _data slot adds QTest rows, and the slot of the same name then runs once per row, taking
// the columns with QFETCH.
class TestImageFiles : public QObject {
    Q_OBJECT
private slots:
    void prefixIsTheFirstSevenCharacters_data();
    void prefixIsTheFirstSevenCharacters();
    void timeStampNames_data();
    void timeStampNames();
    void sequentialNames_data();
    void sequentialNames();
    void everyNamingHasItsStore_data();
    void everyNamingHasItsStore();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void imagePathsStayInTheirPlace_data();
    void imagePathsStayInTheirPlace();
    void rotationKeepsNineFiles_data();
    void rotationKeepsNineFiles();
    void writeReplacesTheWholeFile();
    void writeIntoMissingDirectoryFails();
    void whateverStandsInPlaceIsReplaced_data();
    void whateverStandsInPlaceIsReplaced();
    void fullDiskKeepsEveryFile_data();
    void fullDiskKeepsEveryFile();
    void leftoverTemporaryFilesGoWithTheNextStore_data();
    void leftoverTemporaryFilesGoWithTheNextStore();
    void killAtAnyStepLosesNothing_data();
    void killAtAnyStepLosesNothing();
    void theNewNameIsSyncedToTheDisk_data();
    void theNewNameIsSyncedToTheDisk();
    void theFolderSaysWhereASequenceStands_data();
    void theFolderSaysWhereASequenceStands();
};

// A path shorter than seven characters comes back whole, a longer one is cut to seven, and empty
// stays empty.
void TestImageFiles::prefixIsTheFirstSevenCharacters_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("product 0") << "KENX"
                               << "KENX";
    QTest::newRow("long path") << "KENXanbv.gif"
                               << "KENXanb";
    QTest::newRow("exactly seven") << "KENXabc"
                                   << "KENXabc";
    QTest::newRow("empty") << ""
                           << "";
}

void TestImageFiles::prefixIsTheFirstSevenCharacters()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    QCOMPARE(filePrefix(path), prefix);
}

// Every row expects the empty name, so timeStampName must refuse text that ends too early, has no
// colon, has the colon at position 1, 2 or 3, or has a letter, NUL, slash, CR or blank where the
// hour and minute are read.
void TestImageFiles::timeStampNames_data()
{
    QTest::addColumn<QString>("lastModified");
    QTest::addColumn<QString>("name");
    QTest::newRow("text ends early") << "ab 07:5"
                                     << "";
    QTest::newRow("colon at 3, one minute digit") << "12:3"
                                                  << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no colon") << "Tue, 15 Nov 1994"
                              << "";
    QTest::newRow("colon at 1") << ":12:30"
                                << "";
    QTest::newRow("colon at 2") << "1:12:30"
                                << "";
    // The explicit length keeps the embedded NUL and the characters after it; without it the
    // string would end at the NUL.
    QTest::newRow("a NUL before the colon") << QString::fromLatin1("a\0:bc", 5) << "";
    QTest::newRow("letters around the colon") << "ab:cd"
                                              << "";
    QTest::newRow("a slash in the hour") << "x /1:23"
                                         << "";
    QTest::newRow("a CR in the minute") << "08:1\r"
                                        << "";
    QTest::newRow("a blank in the hour") << " 8:12:31"
                                         << "";
}

void TestImageFiles::timeStampNames()
{
    QFETCH(QString, lastModified);
    QFETCH(QString, name);
    // The prefix is KENX in every row, so only the Last-Modified text decides the result.
    QCOMPARE(timeStampName("KENX", lastModified), name);
}

// A negative number keeps its minus sign after the prefix: -2 gives KENX-2.gif.
void TestImageFiles::sequentialNames_data()
{
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QString>("name");
    QTest::newRow("negative") << -2 << "KENX-2.gif";
}

void TestImageFiles::sequentialNames()
{
    QFETCH(int, sequence);
    QFETCH(QString, name);
    // The int column is narrowed to qint16, the type sequentialName takes.
    QCOMPARE(sequentialName("KENX", qint16(sequence)), name);
}

// Mode 7 is expected to name like mode 1. Under mode 0 the header time 01:08:12 gives
// KOKX_0108.gif, hours and minutes only. An empty heldAs means the time-stamp store reports no
// earlier copy.
void TestImageFiles::everyNamingHasItsStore_data()
{
    QTest::addColumn<int>("mode"); // as GLAVEN.CFG holds it
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heldAs"); // where the same bytes are found as the entry's next picture
    QTest::newRow("time stamp") << 0 << "KOKX_0108.gif"
                                << "";
    QTest::newRow("sequential") << 1 << "KOKX3.gif"
                                << "KOKX3.gif";
    QTest::newRow("sequential, a hand-edited number") << 7 << "KOKX3.gif"
                                                      << "KOKX3.gif";
    QTest::newRow("date and time") << 2 << "KOKX_20261213_010812.gif"
                                   << "KOKX_20261213_010812.gif";
}

// The run asks every naming's store the same three things: the name, whether
// the picture is held already, and to store it.
void TestImageFiles::everyNamingHasItsStore()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, heldAs);
    QTemporaryDir dir;
    const QString lastModified = "Sun, 13 Dec 2026 01:08:12 GMT";
    // namingOf turns the configured byte into a Naming, and pictureStore hands back that naming's
    // store, so the same calls run against each naming.
    const PictureStore &store = pictureStore(namingOf(quint8(mode)));
    NewPicture picture{dir.path() + QDir::separator(), "KOKX", 3, QString(), "GIF87a picture", QDateTime()};
    picture.name = store.newName("KOKX", 3, lastModified, PictureSuffix);
    QCOMPARE(picture.name, name);
    // The directory is still empty, so no naming may find the picture held.
    QCOMPARE(store.heldAlready(picture), QString());

    const StoreResult stored = store.store(picture, nullptr);
    QVERIFY2(stored.ok(), qPrintable(stored.problem));
    // A first store of these bytes is no repeat, and the file must hold exactly the picture's
    // bytes.
    QCOMPARE(stored.name, name);
    QVERIFY(!stored.repeat);
    QCOMPARE(readFile(picture.directory + name), picture.bytes);

    // The same bytes come again as number 4. The sequential and date-time stores must name the
    // file just written as holding them. The time-stamp store must answer with an empty string.
    NewPicture next = picture;
    next.sequenceNumber = 4;
    next.name = store.newName("KOKX", 4, lastModified, PictureSuffix);
    QCOMPARE(store.heldAlready(next), heldAs);
}

// The slash sits among the characters timeStampName reads from the header time, so newName must
// give no name for it.
void TestImageFiles::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("lastModified");
    QTest::newRow("slash in the header time") << "KENX" << 0 << "x /a:bc";
}

void TestImageFiles::unsafeNamesAreRefused()
{
    QFETCH(QString, prefix);
    QFETCH(int, mode);
    QFETCH(QString, lastModified);
    // Empty: the fetch fails with "no time in Last-Modified".
    QCOMPARE(pictureStore(namingOf(quint8(mode))).newName(prefix, 3, lastModified, PictureSuffix), QString());
}

// An empty reason means unsafePathReason accepts the path. Any backslash, any "..", even inside a
// name, a "." or ".." segment plain or percent-encoded in either case, or an encoded slash gives
// "unsafe image path". A slash, NUL or control character within the first seven characters gives
// "unsafe file name". A %20 escape is accepted.
void TestImageFiles::imagePathsStayInTheirPlace_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason"); // empty: fetched
    const QString unsafePath = "unsafe image path";
    QTest::newRow("product 0") << "KABR" << QString();
    QTest::newRow("product with suffix") << "KABRanbv.gif" << QString();
    QTest::newRow("a deeper path") << "KABRxyz/sub/KABR.gif" << QString();
    QTest::newRow("an escape that is no dot") << "KABR%20x" << QString();
    QTest::newRow("dot dot after the prefix") << "KABRxyz/../../../../etc/passwd" << unsafePath;
    QTest::newRow("dot dot at the start") << "../KABR" << unsafePath;
    QTest::newRow("dot dot in a name") << "KABR..gif" << unsafePath;
    QTest::newRow("backslash") << "KABRxyz\\..\\x" << unsafePath;
    QTest::newRow("lone backslash") << "KABRxyz\\x" << unsafePath;
    QTest::newRow("encoded dot dot") << "KABRxyz/%2e%2e/%2e%2e/etc/passwd" << unsafePath;
    QTest::newRow("encoded dot dot, capitals") << "KABRxyz/%2E%2E/x" << unsafePath;
    QTest::newRow("half encoded dot dot") << "KABRxyz/.%2e/x" << unsafePath;
    QTest::newRow("encoded dot segment") << "KABRxyz/%2e/x" << unsafePath;
    QTest::newRow("dot segment") << "KABRxyz/./x" << unsafePath;
    QTest::newRow("encoded slash before dot dot") << "KABRxyz%2f..%2fx" << unsafePath;
    QTest::newRow("safe path, slash in prefix") << "ab/cdefgh"
                                                << "unsafe file name";
    // The length of 8 keeps the embedded NUL and what follows it in the string.
    QTest::newRow("NUL in prefix") << QString::fromLatin1("KE\0NXab", 8) << "unsafe file name";
    QTest::newRow("control character in prefix") << "KE\tNXab"
                                                 << "unsafe file name";
}

void TestImageFiles::imagePathsStayInTheirPlace()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QCOMPARE(unsafePathReason(path), reason);
}

// Storing number 10 moves each file down one slot and puts the new bytes in file 9. Starting from
// files 6 to 9, they end in slots 5 to 8, and slots 1 to 4 stay absent, which readFile is expected
// to report as <unreadable>.
void TestImageFiles::rotationKeepsNineFiles_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("after"); // contents of files 1 to 9 after the new picture came
    QTest::newRow("files 1 to 9") << 1 << QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "new"};
    QTest::newRow("files 6 to 9")
        << 6 << QStringList{"<unreadable>", "<unreadable>", "<unreadable>", "<unreadable>", "6", "7", "8", "9", "new"};
}

void TestImageFiles::rotationKeepsNineFiles()
{
    QFETCH(int, first);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    const QString directory = dir.path() + QDir::separator();
    for (int i = first; i <= 9; ++i)
        QVERIFY(writeFile(directory + QString("KENXanb%1.gif").arg(i), QByteArray::number(i)));
    QVERIFY(writeFile(directory + "KENXanb0.gif", "0")); // a start number of 0 never rotates

    // Past nine the sequential store moves the older files down first.
    const PictureStore &sequential = pictureStore(Naming::Sequential);
    // Sequence numbers past nine all map to the last slot: 10 gives KENXanb9.gif.
    const QString name = sequential.newName("KENXanb", 10, QString(), PictureSuffix);
    QCOMPARE(name, QString("KENXanb9.gif"));
    // The store itself moves the older files down before it places the new picture under file 9.
    const StoreResult stored = sequential.store(NewPicture{directory, "KENXanb", 10, name, "new", {}}, nullptr);
    QVERIFY2(stored.ok(), qPrintable(stored.problem));
    QStringList contents;
    for (int i = 1; i <= 9; ++i)
        contents << QString::fromLatin1(readFile(directory + QString("KENXanb%1.gif").arg(i)));
    QCOMPARE(contents, after);
    // File 0 lies outside slots 1 to 9 and must keep its bytes.
    QCOMPARE(readFile(directory + "KENXanb0.gif"), QByteArray("0"));
}

// A 5000-byte file is replaced by a 12-byte picture. If the new bytes were written over the old
// file without cutting it, its tail would remain and the comparison would fail.
void TestImageFiles::writeReplacesTheWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KENX3.gif");
    QVERIFY(writeFile(path, QByteArray(5000, 'x')));
    // storeImageFile takes the directory with its trailing separator, the file name, the prefix,
    // whether to rotate and the bytes. It returns an empty string on success, else a problem text.
    QCOMPARE(storeImageFile(dir.path() + QDir::separator(), "KENX3.gif", "KENX", false, "GIF87a-short"), QString());
    QCOMPARE(readFile(path), QByteArray("GIF87a-short"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"KENX3.gif"}); // no temporary left
}

// A directory that does not exist gives "cannot write <name>: " followed by the system's text for
// ENOENT.
void TestImageFiles::writeIntoMissingDirectoryFails()
{
    QTemporaryDir dir;
    QCOMPARE(storeImageFile(dir.filePath("missing/"), "KENX3.gif", "KENX", false, "GIF87a"),
             "cannot write KENX3.gif: " + systemReason(ENOENT));
}

// Four kinds of special file, each without and with rotation, make eight rows; the second four
// carry ", rotating" in their names.
void TestImageFiles::whateverStandsInPlaceIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("rotate");
    for (const bool rotate : {false, true}) {
        const QByteArray naming = rotate ? ", rotating" : "";
        for (const char *kind : {"link outside", "link to /dev/zero", "FIFO", "link to a FIFO"})
            QTest::newRow(QByteArray(kind) + naming) << QString(kind) << rotate;
    }
}

// A file of the image directory that is a link, a FIFO or a device is replaced
// by the new picture as a name: nothing is written through it, nothing waits.
void TestImageFiles::whateverStandsInPlaceIsReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, rotate);
    // outside holds what a link could reach, a precious file and a FIFO, apart from the image
    // directory the store writes to.
    QTemporaryDir outside;
    QTemporaryDir images;
    const QString directory = images.path() + QDir::separator();
    const QString target = outside.filePath("precious");
    QVERIFY(writeFile(target, "precious"));
    const QString fifo = outside.filePath("fifo");
    // Opening a FIFO for writing blocks until a reader appears, so a store that opened this name
    // instead of replacing it would hang here.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);

    // Without rotation the picture takes the special file's name; with it, the
    // special file is file 9 and moves down to 8 as it is.
    const QString special = directory + "KENX9.gif";
    // The kind chooses what stands at KENX9.gif: a link to the precious file, a link to /dev/zero,
    // a FIFO, or a link to the outside FIFO.
    if (kind == "link outside")
        QVERIFY(QFile::link(target, special));
    else if (kind == "link to /dev/zero")
        QVERIFY(QFile::link("/dev/zero", special));
    else if (kind == "FIFO")
        QVERIFY(::mkfifo(QFile::encodeName(special).constData(), 0600) == 0);
    else
        QVERIFY(QFile::link(fifo, special));
    // Taken before the store so the rotating rows can check that file 8 is the same link to the
    // same target, not a copy of what it pointed at.
    const bool wasLink = QFileInfo(special).isSymLink();
    const QString linkTarget = QFileInfo(special).symLinkTarget();

    const QString problem = storeImageFile(directory, "KENX9.gif", "KENX", rotate, "GIF87a-new");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QFileInfo stored(special);
    // The name now holds a regular file, not a link, with the new picture's bytes.
    QVERIFY(stored.isFile() && !stored.isSymLink());
    QCOMPARE(readFile(special), QByteArray("GIF87a-new"));
    // The target outside keeps its bytes, so nothing was written through the link.
    QCOMPARE(readFile(target), QByteArray("precious"));
    if (rotate) {
        const QFileInfo moved(directory + "KENX8.gif");
        // For a FIFO, wasLink is false and linkTarget empty, so file 8 must also be no link.
        QCOMPARE(moved.isSymLink(), wasLink);
        QCOMPARE(moved.symLinkTarget(), linkTarget);
    }
}

// Each row must fail with ENOSPC: a rotation onto file 9, a replacement of file 3 and a
// replacement of the time-stamp name.
void TestImageFiles::fullDiskKeepsEveryFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rotate");
    QTest::newRow("sequential, rotating") << "KENX9.gif" << true;
    QTest::newRow("sequential, replacing") << "KENX3.gif" << false;
    QTest::newRow("time stamp, replacing") << "KENX_0812.gif" << false;
}

void TestImageFiles::fullDiskKeepsEveryFile()
{
    QFETCH(QString, name);
    QFETCH(bool, rotate);
    SmallFileSystem disk;
    SMALL_FILE_SYSTEM_OR_SKIP(disk);
    QStringList files;
    for (int i = 1; i <= 9; ++i)
        files << QString("KENX%1.gif").arg(i);
    files << "KENX_0812.gif";
    for (const QString &file : files)
        QVERIFY(writeFile(disk.path() + file, file.toLatin1()));
    // After fill() the disk has no room for the 3000-byte picture; the filler is the one extra
    // file the last check counts.
    QVERIFY(disk.fill());

    QCOMPARE(storeImageFile(disk.path(), name, "KENX", rotate, QByteArray(3000, 'g')),
             "cannot write " + name + ": " + systemReason(ENOSPC));
    // Each of the ten files still holds its own name as bytes, so the failed store left no
    // half-done rotation and no cut file.
    for (const QString &file : files)
        QCOMPARE(readFile(disk.path() + file), file.toLatin1());
    // The count rules out a temporary file left behind by the failed write.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), files.size() + 1); // and the filler
}

// removed says whether the file is gone after tidying. The rows expect only a hidden .stormtap-
// name with sixteen lowercase hexadecimal digits and .tmp to be taken as ours. Of those, one with
// bytes and no lock goes, an empty one goes only when an hour old, and a locked one stays.
void TestImageFiles::leftoverTemporaryFilesGoWithTheNextStore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("heldByItsWriter");
    QTest::addColumn<bool>("removed");
    const QString ours = ".stormtap-0123456789abcdef.tmp";
    QTest::newRow("left by a writer killed before the rename")
        << ours << QByteArray("GIF87a") << false << false << true;
    QTest::newRow("empty and an hour old") << ours << QByteArray() << true << false << true;
    QTest::newRow("empty and new: its writer may not hold it yet") << ours << QByteArray() << false << false << false;
    QTest::newRow("a live writer's") << ours << QByteArray("GIF87a") << true << true << false;
    QTest::newRow("foreign: not hexadecimal")
        << ".stormtap-notes-of-mine.tmp" << QByteArray("x") << true << false << false;
    QTest::newRow("foreign: capital digits")
        << ".stormtap-0123456789ABCDEF.tmp" << QByteArray("x") << true << false << false;
    QTest::newRow("foreign: a backup of ours") << ours + "~" << QByteArray("x") << true << false << false;
    QTest::newRow("foreign: not hidden") << ours.mid(1) << QByteArray("x") << true << false << false;
}

// A writer killed between its write and its rename leaves a temporary file; the
// next round's tidying of that directory removes it, and nothing else, and the
// next picture is stored beside what stays.
void TestImageFiles::leftoverTemporaryFilesGoWithTheNextStore()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, old);
    QFETCH(bool, heldByItsWriter);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString directory = dir.path() + QDir::separator();
    QFile planted(directory + name);
    QVERIFY(planted.open(QIODevice::WriteOnly));
    QCOMPARE(planted.write(content), content.size());
    planted.flush();
    // The old rows set the modification time an hour back, the age the empty-file rows turn on.
    if (old)
        QVERIFY(planted.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    // A lock of its own open file: to the store, another process's.
    if (heldByItsWriter)
        QCOMPARE(::flock(planted.handle(), LOCK_EX | LOCK_NB), 0);
    else
        planted.close();

    // The tidying runs first, as a new round would; the store then shows a picture can be written
    // beside whatever stays.
    removeLeftoverTemporaryFiles(directory);
    const QString problem = storeImageFile(directory, "KENX1.gif", "KENX", false, "GIF87a-new");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList expected{"KENX1.gif"};
    if (!removed)
        expected << name;
    expected.sort();
    // Hidden files are listed and sorted by name, so a leftover dot file would appear in the
    // comparison.
    QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

namespace {

// Distinct bytes per number let the checks tell which picture sits in which slot.
QByteArray picture(int number) { return "GIF87a-picture-" + QByteArray::number(number); }

// Files 1 to 9 of the prefix, "" for a missing one.
QStringList slotContents(const QString &directory, const QString &prefix)
{
    QStringList contents;
    for (int i = 1; i <= 9; ++i) {
        const QString path = directory + prefix + QString::number(i) + ".gif";
        contents << (QFile::exists(path) ? QString::fromLatin1(readFile(path)) : QString());
    }
    return contents;
}

// Slots first..9 holding pictures[0...], the rest empty.
QStringList slotsFrom(int first, const QList<int> &pictures)
{
    // Nine empty strings; entry i of the list goes to slot first+i, so slotsFrom(6, {6, 7, 8, 9})
    // fills slots 6 to 9 and leaves 1 to 5 empty.
    QStringList contents(9);
    for (int i = 0; i < pictures.size(); ++i)
        contents[first - 1 + i] = QString::fromLatin1(picture(pictures[i]));
    return contents;
}

// exitCode stays -1 unless the child ends normally within the wait; calls holds its standard
// output, one line per call.
struct FaultyStore {
    int exitCode = -1;
    QStringList calls;
};

// Runs STORE_WITH_FAULTS with the store's arguments on its command line, rotate as "1" or "0". The
// environment names the directory to fault in and the step to die before, and sets
// STORMTAP_PRINT_CALLS, whose output is read as lines such as fsync or rename.
FaultyStore storeWithFaults(const QString &directory, const QString &name, const QString &prefix, bool rotate,
                            const QByteArray &bytes, int dieBefore)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("STORMTAP_DIE_IN", directory);
    environment.insert("STORMTAP_DIE_BEFORE", QString::number(dieBefore));
    environment.insert("STORMTAP_PRINT_CALLS", "1");
    process.setProcessEnvironment(environment);
    process.start(STORE_WITH_FAULTS, {directory, name, prefix, rotate ? "1" : "0", QString::fromLatin1(bytes)});
    FaultyStore result;
    // A run past 30 seconds, or a crash, returns the -1 default, which the callers' exit-code
    // checks reject.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    // Empty parts are dropped, so a trailing newline adds no empty call.
    result.calls = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return result;
}

} // namespace

// Files first to last hold those pictures. A last of 9 makes the store rotate, and a last of 4
// makes it fill file 5. The in-flight picture is last+1, and the next run brings the same picture
// again or one newer.
void TestImageFiles::killAtAnyStepLosesNothing_data()
{
    QTest::addColumn<int>("first"); // files first..last hold the pictures of those numbers
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("newerNext"); // the next run gets a newer picture than the one in flight
    QTest::newRow("rotating nine files, the same picture again") << 1 << 9 << false;
    QTest::newRow("rotating nine files, a newer picture next") << 1 << 9 << true;
    QTest::newRow("rotating files 6 to 9, the same picture again") << 6 << 9 << false;
    QTest::newRow("rotating files 6 to 9, a newer picture next") << 6 << 9 << true;
    QTest::newRow("filling file 5, the same picture again") << 1 << 4 << false;
    QTest::newRow("filling file 5, a newer picture next") << 1 << 4 << true;
}

// A store killed before any of its steps (and once it is over, before the run
// noted it), then the next run's store of what the server gives then: the nine
// files hold every picture but at most the one in flight, in order, each once,
// with no hole.
void TestImageFiles::killAtAnyStepLosesNothing()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, newerNext);
    const QString prefix = "KENXanb";
    // Only a full set up to file 9 rotates; the rows ending at 4 write into the free file 5.
    const bool rotate = last == 9;
    const int inFlight = last + 1;
    // A rotating store always targets file 9; otherwise the file number is the picture's, so last
    // 4 gives KENXanb5.gif.
    const QString name = prefix + QString::number(rotate ? 9 : inFlight) + ".gif";
    const int next = newerNext ? inFlight + 1 : inFlight;

    QList<int> kept; // what the files held before
    for (int i = first; i <= last; ++i)
        kept << i;
    // Rotated, the newest is file 9 and at most nine stay; else the next run
    // stores into the slot the one in flight was meant for.
    const auto expected = [&](const QList<int> &pictures) {
        // Rotating with pictures 1 to 9 plus 10 and 11 keeps the last nine, 3 to 11, in slots 1 to
        // 9. Pictures 6 to 9 plus 10 are five, so they fill slots 5 to 9.
        return rotate ? slotsFrom(10 - qMin(9, int(pictures.size())), pictures.mid(qMax(0, int(pictures.size()) - 9)))
                      : slotsFrom(first, kept + QList<int>{next});
    };
    // withInFlight has the cut picture kept before next, withoutInFlight has it lost. Without
    // rotation both equal first..last followed by next, since next is written into file 5 over
    // whatever the cut store left.
    const QStringList withInFlight = expected(kept + (newerNext ? QList<int>{inFlight, next} : QList<int>{next}));
    const QStringList withoutInFlight = expected(kept + QList<int>{next});

    // dieBefore counts up from 1 until the child exits 0, having got through every step; each
    // round starts from a fresh directory, so the store is cut once before each of its steps.
    for (int dieBefore = 1;; ++dieBefore) {
        QTemporaryDir dir;
        const QString directory = dir.path() + QDir::separator();
        for (int i = first; i <= last; ++i)
            QVERIFY(writeFile(directory + prefix + QString::number(i) + ".gif", picture(i)));

        const FaultyStore killed = storeWithFaults(directory, name, prefix, rotate, picture(inFlight), dieBefore);
        // Exit code 0 is read below as a store that got through; 86 as one cut before step
        // dieBefore.
        QVERIFY2(killed.exitCode == 86 || killed.exitCode == 0, qPrintable(QString::number(killed.exitCode)));

        // The next run: the round's tidying, which leaves no half-done store
        // even for an entry without a new picture, then the entry's next store.
        removeLeftoverTemporaryFiles(directory);
        // The tidying alone must clear every .stormtap- file before the next store runs.
        QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden).filter(".stormtap-"), QStringList());
        const QStringList tidied = slotContents(directory, prefix);
        // Joined with "|", the slots may be empty only at the two ends: "||a|b" passes, "a||b" is
        // a hole. At least one slot must be filled.
        QVERIFY2(tidied.join('|').contains(QRegularExpression("^\\|*[^|]+(\\|[^|]+)*\\|*$")),
                 qPrintable("a hole: " + tidied.join(" | ")));
        const QString problem = storeImageFile(directory, name, prefix, rotate, picture(next));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QStringList contents = slotContents(directory, prefix);
        const QString step =
            killed.exitCode == 0 ? QStringLiteral("after the store") : QStringLiteral("before step %1").arg(dieBefore);
        QVERIFY2(contents == withInFlight || (newerNext && contents == withoutInFlight),
                 qPrintable(step + ": " + contents.join(" | ")));
        QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden).filter(".stormtap-"), QStringList());
        if (killed.exitCode == 0)
            break;
        // Bounds the loop: a helper that never exits 0 fails here at step 100 instead of looping
        // on.
        QVERIFY(dieBefore < 100);
    }
}

void TestImageFiles::theNewNameIsSyncedToTheDisk_data()
{
    QTest::addColumn<bool>("rotate");
    QTest::newRow("sequential") << false;
    QTest::newRow("sequential, rotating") << true;
}

// The picture's bytes are on the disk before any older file moves, and the
// directory is synced after its last rename, so its name survives a power cut.
void TestImageFiles::theNewNameIsSyncedToTheDisk()
{
    QFETCH(bool, rotate);
    QTemporaryDir dir;
    const QString directory = dir.path() + QDir::separator();
    for (int i = 1; i <= 9; ++i)
        QVERIFY(writeFile(directory + QString("KENX%1.gif").arg(i), picture(i)));
    const QString name = rotate ? "KENX9.gif" : "KENX3.gif";
    // With dieBefore 0 the helper must run to the end, exit 0 and print every call it made.
    const FaultyStore store = storeWithFaults(directory, name, "KENX", rotate, picture(10), 0);
    QCOMPARE(store.exitCode, 0);
    const QStringList &calls = store.calls;
    // The temporary's fsync, whose name has the same sixteen-lowercase-hex pattern the tidying
    // takes as ours.
    const qsizetype dataSynced = calls.indexOf(QRegularExpression("^fsync \\.stormtap-[0-9a-f]{16}\\.tmp$"));
    // The first rename or unlink of any file; the data's fsync must come before it, so no older
    // file moves while the new bytes are unsynced.
    const qsizetype firstChange = calls.indexOf(QRegularExpression("(rename|unlink) .*"));
    // lastIndexOf finds the final rename onto the picture's name, passing over a rotation's
    // earlier renames onto other names.
    const qsizetype named =
        calls.lastIndexOf(QRegularExpression("^rename \\S+ " + QRegularExpression::escape(name) + "$"));
    QVERIFY2(dataSynced >= 0 && dataSynced < firstChange, qPrintable(calls.join(", ")));
    // The search for the exact call "fsync ." starts at that rename, so the directory sync must
    // follow the last rename.
    QVERIFY2(named >= 0 && calls.indexOf("fsync .", named) > named, qPrintable(calls.join(", ")));
    QCOMPARE(readFile(directory + name), picture(10));
}

// written gives files in the order of their change times; remembered is the recorded count and
// next what nextSequenceNumber must return. The rows expect the newest file of the prefix to win
// over the record. After files 1 and 2 a remembered 5 gives 3. File 9 newest gives 10 when the
// record says 9 and 15 when it says 15. KENXa1.gif is no file of the prefix.
void TestImageFiles::theFolderSaysWhereASequenceStands_data()
{
    QTest::addColumn<QStringList>("written"); // in this order, each changed after the one before
    QTest::addColumn<int>("remembered");
    QTest::addColumn<int>("next");
    QTest::newRow("nothing of the prefix: the start") << QStringList{"KENXa1.gif"} << 4 << 1;
    QTest::newRow("the record lags: after the last stored")
        << QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif"} << 3 << 4;
    QTest::newRow("the record is ahead: after the last stored") << QStringList{"KENX1.gif", "KENX2.gif"} << 5 << 3;
    QTest::newRow("a PNG takes its slot") << QStringList{"KENX1.gif", "KENX2.png"} << 2 << 3;
    QTest::newRow("a sequence begun anew over older pictures")
        << QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif", "KENX4.gif", "KENX5.gif", "KENX6.gif",
                       "KENX7.gif", "KENX8.gif", "KENX9.gif", "KENX1.gif", "KENX2.gif"}
        << 1 << 3;
    const QStringList nine{"KENX1.gif", "KENX2.gif", "KENX3.gif", "KENX4.gif", "KENX5.gif",
                           "KENX6.gif", "KENX7.gif", "KENX8.gif", "KENX9.gif"};
    QTest::newRow("file 9 stored last: the next rotates") << nine << 9 << 10;
    QTest::newRow("file 9 stored last: the count goes on") << nine << 15 << 15;
    // A marker changed after file 9 means a rotation to finish first: afterwards file 9 holds the
    // marker's bytes and the count goes to 10.
    QTest::newRow("a rotation cut short: finished first") << nine + QStringList{".stormtap-KENX.next"} << 3 << 10;
}

void TestImageFiles::theFolderSaysWhereASequenceStands()
{
    QFETCH(QStringList, written);
    QFETCH(int, remembered);
    QFETCH(int, next);
    QTemporaryDir dir;
    const QString directory = dir.path() + "/";
    // last starts as the zero time, so the first file is written once before the loop compares
    // against a real change time.
    struct timespec last {};
    for (const QString &name : written) {
        // Rewritten until the system notes a later change than the last file's:
        // a coarse clock gives files written in one tick the same time.
        struct stat status {};
        do {
            QVERIFY(writeFile(directory + name, name.toLatin1()));
            QCOMPARE(::lstat(QFile::encodeName(directory + name).constData(), &status), 0);
        } while (status.st_ctim.tv_sec == last.tv_sec && status.st_ctim.tv_nsec == last.tv_nsec);
        last = status.st_ctim;
    }
    // The fourth argument 1 is what the first row expects when the folder holds no file of the
    // prefix.
    QCOMPARE(int(nextSequenceNumber(directory, "KENX", qint16(remembered), 1)), next);
    // A row ending with the marker also checks that the marker became file 9, holding its own name
    // as bytes.
    if (written.last().startsWith(".stormtap-"))
        QCOMPARE(readFile(directory + "KENX9.gif"), QByteArray(".stormtap-KENX.next"));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication; the moc include builds the slot tables
// for the class declared in this source file.
QTEST_GUILESS_MAIN(TestImageFiles)
#include "test_image_files.moc"
