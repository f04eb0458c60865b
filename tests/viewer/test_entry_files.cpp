/*
 * Checks how picture files in a folder are recognised as belonging to an entry prefix, put in
 * order and read in parts. The name tests call sequentialNumber, isTimeStampName and
 * isEntryFileName directly. The folder tests write files with set change times into a temporary
 * folder, list it with listImageDirectory, then split the listing with groupByPrefix or
 * discoverPrefixes. The last test drives FolderReader, which emits listed several times, and
 * compares each partial listing against the groups of one full listing of the same folder.
 */
#include "EntryFiles.h"
#include "FolderReader.h"
#include "Pictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace stormtap;
using namespace stormtap::viewer;

// The files a test lays out: a name and its time of last change in minutes
// after baseTime().
using Layout = QList<QPair<QString, int>>;
// Registers Layout so that QTest::addColumn and QFETCH can carry it as a data column.
Q_DECLARE_METATYPE(Layout)

class TestEntryFiles : public QObject {
    Q_OBJECT
private slots:
    void namesOfAnEntry_data();
    void namesOfAnEntry();
    void filesOnDisk_data();
    void filesOnDisk();
    void missingFolderHasNoFiles();
    void prefixesAreDiscovered();
    void readingComesInParts_data();
    void readingComesInParts();
};

// Every row here is a name that must be rejected, with number 0 and no time stamp. Between them
// the rows cover a two-digit number, time parts of one, two, three and five characters, a longer
// prefix, the case of prefix and suffix, a foreign suffix and an empty prefix.
void TestEntryFiles::namesOfAnEntry_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("timeStamp");
    QTest::newRow("two digits are no sequence") << "KENXanb"
                                                << "KENXanb10.gif" << 0 << false;
    // Only four characters of time are ever written.
    QTest::newRow("three characters are no time") << "KENXanb"
                                                  << "KENXanb_075.gif" << 0 << false;
    QTest::newRow("the hour alone is no time") << "KENX"
                                               << "KENX_07.gif" << 0 << false;
    QTest::newRow("one character is no time") << "KENX"
                                              << "KENX_7.gif" << 0 << false;
    QTest::newRow("five characters are no time") << "KENX"
                                                 << "KENX_08121.gif" << 0 << false;
    QTest::newRow("a longer prefix is another entry") << "KENX"
                                                      << "KENXanb1.gif" << 0 << false;
    QTest::newRow("case counts") << "KENX"
                                 << "kenx1.gif" << 0 << false;
    QTest::newRow("other suffix") << "KENX"
                                  << "KENX1.png" << 0 << false;
    QTest::newRow("suffix case counts") << "KENX"
                                        << "KENX1.GIF" << 0 << false;
    QTest::newRow("empty prefix") << ""
                                  << "1.gif" << 0 << false;
}

void TestEntryFiles::namesOfAnEntry()
{
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(bool, timeStamp);
    QCOMPARE(sequentialNumber(prefix, name), number);
    QCOMPARE(isTimeStampName(prefix, name), timeStamp);
    // A name is an entry file exactly when it has a positive number or is a time stamp name, so
    // all three functions must agree on every row.
    QCOMPARE(isEntryFileName(prefix, name), number > 0 || timeStamp);
}

void TestEntryFiles::filesOnDisk_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QStringList>("expected"); // oldest first

    QTest::newRow("empty folder") << Layout{} << QStringList{};
    QTest::newRow("sequential in write order") << Layout{{"KENX1.gif", 1}, {"KENX2.gif", 2}, {"KENX3.gif", 3}}
                                               << QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif"};
    // File 1, written at minute 30, comes after file 9 at minute 9: the change time decides the
    // order, not the number.
    QTest::newRow("a new run rewrote file 1: it is the newest")
        << Layout{{"KENX1.gif", 30}, {"KENX2.gif", 2}, {"KENX3.gif", 3}, {"KENX9.gif", 9}}
        << QStringList{"KENX2.gif", "KENX3.gif", "KENX9.gif", "KENX1.gif"};
    QTest::newRow("missing numbers are simply absent")
        << Layout{{"KENX6.gif", 6}, {"KENX9.gif", 9}} << QStringList{"KENX6.gif", "KENX9.gif"};
    // KENX_2350 is written at minute 1 and KENX_0005 at minute 2, so it comes first even though
    // its name sorts later.
    QTest::newRow("time stamps by write time, not by name")
        << Layout{{"KENX_2350.gif", 1}, {"KENX_0005.gif", 2}} << QStringList{"KENX_2350.gif", "KENX_0005.gif"};
    QTest::newRow("both schemes mixed") << Layout{{"KENX_0812.gif", 5}, {"KENX1.gif", 1}, {"KENX2.gif", 10}}
                                        << QStringList{"KENX1.gif", "KENX_0812.gif", "KENX2.gif"};
    // All three share one change time, so the number breaks the tie whatever order they were
    // written in.
    QTest::newRow("same time: by number") << Layout{{"KENX3.gif", 1}, {"KENX1.gif", 1}, {"KENX2.gif", 1}}
                                          << QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif"};
    // Rejected here: a longer prefix, a .jpg, a text file, number 0, number 10, another prefix and
    // a name with no number; the KENX7.gif folder made below is rejected too.
    QTest::newRow("foreign files are left out")
        << Layout{{"KENX1.gif", 1}, {"KENXanb1.gif", 2}, {"KENX1.jpg", 3}, {"notes.txt", 4},
                  {"KENX0.gif", 5}, {"KENX10.gif", 6},   {"KOKX1.gif", 7}, {"KENX.gif", 8}}
        << QStringList{"KENX1.gif"};
    QTest::newRow("PNG pictures beside GIF ones") << Layout{{"KENX_0812.png", 1}, {"KENX2.gif", 2}, {"KENX3.png", 3}}
                                                  << QStringList{"KENX_0812.png", "KENX2.gif", "KENX3.png"};
    // A copy that did not keep the files' times: the names still tell the order.
    QTest::newRow("archive names by their own time")
        << Layout{{"KENX_20261213_010812.gif", 1}, {"KENX_20261212_235900.png", 2}, {"KENX_20261213_000000.gif", 3}}
        << QStringList{"KENX_20261212_235900.png", "KENX_20261213_000000.gif", "KENX_20261213_010812.gif"};
    // All three have one time, yet the plain name comes first, then -2, then -10, so the suffix is
    // compared as a number; as text "-10" would sort before "-2".
    QTest::newRow("a taken archive name after the first")
        << Layout{{"KENX_20261213_010812-2.gif", 1},
                  {"KENX_20261213_010812-10.gif", 1},
                  {"KENX_20261213_010812.gif", 1}}
        << QStringList{"KENX_20261213_010812.gif", "KENX_20261213_010812-2.gif", "KENX_20261213_010812-10.gif"};
}

void TestEntryFiles::filesOnDisk()
{
    QFETCH(Layout, layout);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each file holds only a GIF header, and its change time is baseTime() plus 60 seconds per
    // minute, so 30 minutes gives 1800 seconds.
    for (const auto &[name, minutes] : layout)
        writeFileAt(dir.filePath(name), "GIF87a", baseTime().addSecs(60 * minutes));
    // A folder named like a picture must not be listed as one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("KENX7.gif"))); // a folder is no picture

    // For the empty folder there is no KENX group, and value() must then give an empty vector to
    // match the expected empty list.
    const std::vector<ImageFile> files = groupByPrefix(listImageDirectory(dir.path())).value(QStringLiteral("KENX"));
    QStringList names;
    for (const ImageFile &file : files) {
        names << file.name;
        QCOMPARE(file.path, dir.filePath(file.name));
    }
    QCOMPARE(names, expected);
    // In the archive row the change times run 2, 3, 1 minutes in the expected order, so time()
    // must follow the time in the name there, not the change time.
    for (size_t i = 1; i < files.size(); ++i)
        QVERIFY(files[i - 1].time() <= files[i].time());
    // Archive names such as KENX_20261213_010812.gif have 24 characters, while the longest other
    // name here has 13, so a length above 20 picks out exactly the archive names.
    for (const ImageFile &file : files)
        QCOMPARE(file.nameTime.isValid(), file.name.size() > 20); // only archive names carry a time
}

void TestEntryFiles::missingFolderHasNoFiles()
{
    QTemporaryDir dir;
    // A folder that does not exist, or an empty path, must give an empty listing rather than fail.
    QVERIFY(groupByPrefix(listImageDirectory(dir.filePath(QStringLiteral("gone")))).isEmpty());
    QVERIFY(listImageDirectory(QString()).isEmpty());
}

void TestEntryFiles::prefixesAreDiscovered()
{
    QTemporaryDir dir;
    // KL_1232 reads as a time stamp of KL, not as file 2 of KL_123; KFFC_07 has
    // no time of four characters, so it is file 7 of KFFC_0; KENXanbv is longer
    // than any prefix.
    // Archive names give their prefix, a dash in it or a taken name's "-N" after it.
    for (const char *name : {"KENX1.gif", "KENX2.gif", "KENXanb9.gif", "KOKX_0812.gif", "KFFC_07.gif", "notes.txt",
                             "picture.gif", "KENX0.gif", "KL_1232.gif", "KENXanbv1.gif", "KHGX_20261213_010812-2.png",
                             "K-BX_20261213_010812.gif", "KAMX1.png"})
        QVERIFY(writeFile(dir.filePath(QLatin1String(name)), "GIF87a"));
    // The result is sorted and holds no duplicates: KENX appears once for two files, and K-BX
    // sorts before KAMX because '-' comes before 'A'. notes.txt, picture.gif and KENXanbv1.gif add
    // nothing.
    QCOMPARE(discoverPrefixes(listImageDirectory(dir.path())),
             (QStringList{"K-BX", "KAMX", "KENX", "KENXanb", "KFFC_0", "KHGX", "KL", "KOKX"}));
}

void TestEntryFiles::readingComesInParts_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QList<QStringList>>("parts"); // the prefixes of each part before the whole

    // With five named entries, the first listing holds only the first name, the next holds the
    // next two names, and the complete listing then holds all five.
    QTest::newRow("the entries named first, in their order")
        << QStringList{"KDDD", "KBBB", "KAAA", "KEEE", "KCCC"}
        << QList<QStringList>{{"KDDD"}, {"KAAA", "KBBB"}};
    QTest::newRow("without names: the prefixes found, sorted")
        << QStringList{} << QList<QStringList>{{"KAAA"}, {"KBBB", "KCCC"}};
    // An entry without pictures is in no part; a part holds the entries it names.
    QTest::newRow("an entry without pictures")
        << QStringList{"KZZZ", "KCCC", "KAAA", "KBBB"} << QList<QStringList>{{}, {"KAAA", "KCCC"}};
}

void TestEntryFiles::readingComesInParts()
{
    QFETCH(QStringList, first);
    QFETCH(QList<QStringList>, parts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int minute = 0;
    // Fifteen files, three per prefix, each one minute later than the one before, so no two share
    // a change time.
    for (const char *prefix : {"KAAA", "KBBB", "KCCC", "KDDD", "KEEE"}) {
        for (int number = 1; number <= 3; ++number)
            writeFileAt(dir.filePath(QStringLiteral("%1%2.gif").arg(QLatin1String(prefix)).arg(number)), "GIF87a",
                        baseTime().addSecs(60 * ++minute));
    }

    FolderReader reader;
    std::vector<FolderListing> listings;
    connect(&reader, &FolderReader::listed, this,
            [&](const QString &, const FolderListing &listing) { listings.push_back(listing); });
    reader.read(dir.path(), first);
    // QTRY_VERIFY runs the event loop while it waits, which lets the reader's listed signals be
    // delivered before the checks below.
    QTRY_VERIFY(!reader.isReading());

    // One listing for each expected part, plus the final complete one.
    QCOMPARE(int(listings.size()), int(parts.size()) + 1);
    const FilesByPrefix whole = groupByPrefix(listImageDirectory(dir.path()));
    for (int part = 0; part < int(parts.size()); ++part) {
        const FolderListing &listing = listings[size_t(part)];
        QVERIFY(!listing.complete);
        QStringList prefixes = listing.groups.keys();
        prefixes.sort();
        QCOMPARE(prefixes, parts[part]);
        for (const QString &prefix : prefixes)
            QVERIFY(listing.groups.value(prefix) == whole.value(prefix));
    }
    QVERIFY(listings.back().complete);
    QVERIFY(listings.back().groups == whole);
    // Every listing, the first included, names all five prefixes, so all prefixes are found before
    // any part is sent.
    for (const FolderListing &listing : listings)
        QCOMPARE(listing.discovered, (QStringList{"KAAA", "KBBB", "KCCC", "KDDD", "KEEE"}));
}

QTEST_GUILESS_MAIN(TestEntryFiles)
#include "test_entry_files.moc"
