// SITES.DAT and GLAVEN.CFG replaced by what a user (or a mistake) may put in
// their place: each is refused at once with a message naming the file, and
// nothing is read from it. A reader that blocked or grew would hang this test.
#include "SystemText.h"
#include "TestFiles.h"
#include "catalogue/Catalogue.h"
#include "config/ConfigReader.h"
#include "config/ConfigWriter.h"
#include "files/UserFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace stormtap;

namespace {

// Each kind stands at the reader's name in place of a plain file of allowed size.
enum class Special { Fifo, LinkToFifo, DevZero, LinkToDevZero, Directory, TooLarge, DanglingLink };

// Puts the special file at `path`; false when this system cannot make it.
bool makeSpecial(Special kind, const QString &path, const QTemporaryDir &dir)
{
    // The FIFO that a link points to gets its own name in the same directory, so the link at path
    // can reach it.
    const QString fifo = dir.filePath("fifo");
    switch (kind) {
    case Special::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Special::LinkToFifo:
        return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && QFile::link(fifo, path);
    case Special::DevZero: // the device itself, which only root may make
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    case Special::LinkToDevZero: return QFile::exists("/dev/zero") && QFile::link("/dev/zero", path);
    // Made from the last part of path, so path must lie directly in dir, as it does for every
    // caller here.
    case Special::Directory: return QDir(dir.path()).mkdir(QFileInfo(path).fileName());
    case Special::TooLarge: {
        QFile file(path); // sparse: costs no disk space
        // One byte past MaxUserFileBytes, the smallest size that must be refused;
        // sixteenMebibytesAreRead checks MaxUserFileBytes itself.
        return file.open(QIODevice::WriteOnly) && file.resize(MaxUserFileBytes + 1);
    }
    // The target "nowhere" is never made, so the name exists only as a link.
    case Special::DanglingLink: return QFile::link(dir.filePath("nowhere"), path);
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace

// Only a device file needs root to be made; any other kind that cannot be made
// is a fault of the test.
#define MAKE_SPECIAL_OR_SKIP(kind, path, dir)                                                                          \
    if (!makeSpecial(kind, path, dir)) {                                                                               \
        if (kind == Special::DevZero)                                                                                  \
            QSKIP("making a device file needs root (CAP_MKNOD); the device itself is not tested");                     \
        QFAIL(qPrintable("cannot make the special file " + path));                                                     \
    }

Q_DECLARE_METATYPE(Special)
Q_DECLARE_METATYPE(UserFileRefusal)

class TestUserFiles : public QObject {
    Q_OBJECT
private slots:
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void saveNeverReplacesASpecialFile_data();
    void saveNeverReplacesASpecialFile();
    void regularFilesAreRead();
    void sixteenMebibytesAreRead();
    void refusalsAreNamed_data();
    void refusalsAreNamed();
};

void TestUserFiles::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Special>("kind");
    QTest::addColumn<QString>("reason");
    const QString notRegular = "it is not a regular file";
    // Both user files go through the same rows; the file name leads each row name so the two sets
    // stay apart.
    for (const QString name : {"GLAVEN.CFG", "SITES.DAT"}) {
        const QByteArray n = name.toLatin1();
        QTest::newRow(n + " FIFO") << name << Special::Fifo << notRegular;
        QTest::newRow(n + " link to a FIFO") << name << Special::LinkToFifo << notRegular;
        QTest::newRow(n + " the device /dev/zero") << name << Special::DevZero << notRegular;
        QTest::newRow(n + " link to /dev/zero") << name << Special::LinkToDevZero << notRegular;
        QTest::newRow(n + " directory") << name << Special::Directory << "it is a directory";
        QTest::newRow(n + " too large") << name << Special::TooLarge << "it is larger than 16 MiB";
        // A dangling link is not taken as a missing file: it is refused with the system's text for
        // a file that does not exist.
        QTest::newRow(n + " dangling link") << name << Special::DanglingLink << systemReason(ENOENT);
    }
}

void TestUserFiles::specialFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(Special, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    MAKE_SPECIAL_OR_SKIP(kind, path, dir);

    QString problem;
    // SITES.DAT is checked through openSitesFile and GLAVEN.CFG through loadConfig, and neither
    // may yield bytes or entries from the refused file.
    if (name == "SITES.DAT") {
        const SitesFile sites = openSitesFile(path);
        QVERIFY(sites.bytes.isEmpty());
        problem = sites.problem;
    } else {
        State state;
        state.settings.Server = "kept";
        const LoadedConfig config = loadConfig(path, state, 1);
        QVERIFY(config.entries.empty());
        problem = config.problem;
    }
    // The problem must name the native path after "Cannot read" and contain the row's reason
    // somewhere after it.
    QVERIFY2(problem.startsWith("Cannot read " + QDir::toNativeSeparators(path) + ": "), qPrintable(problem));
    QVERIFY2(problem.contains(reason), qPrintable(problem));
    // isSymLink is asked first because exists follows a link and is false for a dangling one.
    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo(path).exists()); // left as it was
}

void TestUserFiles::saveNeverReplacesASpecialFile_data()
{
    QTest::addColumn<Special>("kind");
    QTest::addColumn<QString>("reason");
    // A link to /dev/zero itself is left out: run as root, a faulty Save would
    // replace the system's device.
    QTest::newRow("FIFO") << Special::Fifo << "it is not a regular file";
    QTest::newRow("link to a FIFO") << Special::LinkToFifo << "it is not a regular file";
    QTest::newRow("a zero device") << Special::DevZero << "it is not a regular file";
    QTest::newRow("directory") << Special::Directory << "it is a directory";
}

void TestUserFiles::saveNeverReplacesASpecialFile()
{
    QFETCH(Special, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("GLAVEN.CFG");
    MAKE_SPECIAL_OR_SKIP(kind, path, dir);
    const bool wasLink = QFileInfo(path).isSymLink();

    // The fields are valid, so only the kind of file at the name can cause the refusal.
    const QString problem = writeConfig(path, {"s", "80", "u", "p", "/d/"}, State());
    // A directory's reason ends with a full stop, while every other kind has the list of what it
    // may be added before it.
    QCOMPARE(problem, "Cannot save " + QDir::toNativeSeparators(path) + ": " + reason +
                          (kind == Special::Directory ? "." : " (a pipe, a device or a socket)."));
    QCOMPARE(QFileInfo(path).isSymLink(), wasLink);
    // isFile follows a link, so this also fails if a link's target were replaced by a plain file.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestUserFiles::regularFilesAreRead()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("real"), "\"KAAA Albany, NY\",\"KAAA\",1\r\n"));
    QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("SITES.DAT")));
    // openSitesFile follows a link to a plain file and returns its bytes unchanged.
    const SitesFile sites = openSitesFile(dir.filePath("SITES.DAT")); // through the link
    QCOMPARE(sites.problem, QString());
    QCOMPARE(sites.bytes, QByteArray("\"KAAA Albany, NY\",\"KAAA\",1\r\n"));

    // A name with nothing at it is marked missing and carries no problem, unlike a dangling link.
    const UserFile missing = readUserFile(dir.filePath("GLAVEN.CFG"));
    QVERIFY(missing.missing);
    QCOMPARE(missing.problem, QString());
}

void TestUserFiles::sixteenMebibytesAreRead()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("GLAVEN.CFG"));
    // Exactly MaxUserFileBytes, the largest size that is still read.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(MaxUserFileBytes));
    file.close();
    const UserFile read = readUserFile(file.fileName());
    QCOMPARE(read.problem, QString());
    QCOMPARE(read.bytes.size(), MaxUserFileBytes);
}

void TestUserFiles::refusalsAreNamed_data()
{
    QTest::addColumn<Special>("kind");
    QTest::addColumn<UserFileRefusal>("refusal");
    // The same special files, read by readUserFile under a neutral name, each map to a
    // UserFileRefusal.
    QTest::newRow("FIFO") << Special::Fifo << UserFileRefusal::NotRegular;
    QTest::newRow("link to a FIFO") << Special::LinkToFifo << UserFileRefusal::NotRegular;
    QTest::newRow("link to /dev/zero") << Special::LinkToDevZero << UserFileRefusal::NotRegular;
    // A directory shares NotRegular with pipes and devices here, though the file readers' messages
    // word it apart.
    QTest::newRow("directory") << Special::Directory << UserFileRefusal::NotRegular;
    QTest::newRow("too large") << Special::TooLarge << UserFileRefusal::TooLarge;
    // Absent is shared by a dangling link and a name with nothing at it; only missing tells them
    // apart, as checked below.
    QTest::newRow("dangling link") << Special::DanglingLink << UserFileRefusal::Absent;
}

void TestUserFiles::refusalsAreNamed()
{
    QFETCH(Special, kind);
    QFETCH(UserFileRefusal, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.gif");
    MAKE_SPECIAL_OR_SKIP(kind, path, dir);
    const UserFile read = readUserFile(path);
    QCOMPARE(read.refusal, refusal);
    QVERIFY(!read.missing); // a name is there
    QVERIFY(read.bytes.isEmpty());
    // For a refused large file the size is still reported, one byte over the limit.
    if (refusal == UserFileRefusal::TooLarge)
        QCOMPARE(read.size, MaxUserFileBytes + 1);

    const UserFile missing = readUserFile(dir.filePath("none.gif"));
    QVERIFY(missing.missing);
    QCOMPARE(missing.refusal, UserFileRefusal::Absent);
    QVERIFY(writeFile(dir.filePath("real.gif"), "GIF87a"));
    const UserFile real = readUserFile(dir.filePath("real.gif"));
    QCOMPARE(real.refusal, UserFileRefusal::None);
    // size is the byte count of "GIF87a", 6.
    QCOMPARE(real.size, 6);
}

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_user_files.moc"
