/*
 * Checks the naming rules that the fetch uses when writing picture files and the viewer uses when
 * finding them. These cover sequential and time-stamp names, archive names with a full date and an
 * optional number, prefixes derived from image paths, picture suffixes, picture-start checks and
 * the parsing of Last-Modified headers. Most cases write a name and then read it back with the
 * matching reader, so a change to either side shows up as a failed round trip. Each _data slot
 * fills rows that its paired slot fetches and compares.
 */
#include "pictures/LastModifiedTime.h"
#include "pictures/PictureNames.h"
#include "pictures/WholePicture.h"

#include <QtTest>

using namespace stormtap;

// The fetch names its pictures and the viewer finds them by the same rules:
// every name made here is read back as what it was made from.
class TestPictureNames : public QObject {
    Q_OBJECT
private slots:
    void namesReadBackAsWritten_data();
    void namesReadBackAsWritten();
    void wholePictures_data();
    void wholePictures();
    void archiveNameTimes_data();
    void archiveNameTimes();
    void archiveNumbersReadBack_data();
    void archiveNumbersReadBack();
    void archivePrefixesFound_data();
    void archivePrefixesFound();
    void sequentialDigits_data();
    void sequentialDigits();
    void pictureSuffixes_data();
    void pictureSuffixes();
    void fullAddressPrefixes_data();
    void fullAddressPrefixes();
    void samePrefixEntries_data();
    void samePrefixEntries();
    void lastModifiedTimes_data();
    void lastModifiedTimes();
};

// A sequential name appends one digit to the prefix, clamped to 9, so 10 and 32767 both give file
// 9. Number 0 still writes a name but reads back as 0, which the final check treats as no entry
// file. A time-stamp name appends an underscore and the hour and minute of the Last-Modified text,
// so 08:12:31 gives _0812 and the seconds are dropped.
void TestPictureNames::namesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("sequence");         // used when lastModified is empty
    QTest::addColumn<QString>("lastModified"); // a time-stamp name
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number"); // the sequential number read back, 0 for none
    QTest::addColumn<bool>("timeStamp");
    QTest::newRow("sequential 1") << "KENXanb" << 1 << ""
                                  << "KENXanb1.gif" << 1 << false;
    QTest::newRow("sequential 3") << "KENX" << 3 << ""
                                  << "KENX3.gif" << 3 << false;
    QTest::newRow("sequential 9") << "KENXanb" << 9 << ""
                                  << "KENXanb9.gif" << 9 << false;
    QTest::newRow("past 9 is file 9") << "KENX" << 10 << ""
                                      << "KENX9.gif" << 9 << false;
    QTest::newRow("largest is file 9") << "KENX" << 32767 << ""
                                       << "KENX9.gif" << 9 << false;
    QTest::newRow("start number 0 takes no part") << "KENXanb" << 0 << ""
                                                  << "KENXanb0.gif" << 0 << false;
    QTest::newRow("start 0 of a short prefix") << "KENX" << 0 << ""
                                               << "KENX0.gif" << 0 << false;
    QTest::newRow("time stamp") << "KENXanb" << 0 << "Tue, 15 Nov 1994 08:12:31 GMT"
                                << "KENXanb_0812.gif" << 0 << true;
    QTest::newRow("RFC 1123") << "KENX" << 0 << "Tue, 15 Nov 1994 08:12:31 GMT"
                              << "KENX_0812.gif" << 0 << true;
    // A bare hour and minute is accepted as well as the full header form.
    QTest::newRow("only the time") << "KENX" << 0 << "23:59"
                                   << "KENX_2359.gif" << 0 << true;
    // KENX_0812 is also file 2 of KENX_081: each prefix reads its own kind.
    QTest::newRow("time stamp ending in a digit") << "KENX_081" << 2 << ""
                                                  << "KENX_0812.gif" << 2 << false;
}

void TestPictureNames::namesReadBackAsWritten()
{
    QFETCH(QString, prefix);
    QFETCH(int, sequence);
    QFETCH(QString, lastModified);
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(bool, timeStamp);
    // An empty lastModified selects the sequential writer. The sequence is narrowed to qint16,
    // which 32767 still fits.
    const QString written =
        lastModified.isEmpty() ? sequentialName(prefix, qint16(sequence)) : timeStampName(prefix, lastModified);
    QCOMPARE(written, name);
    QCOMPARE(sequentialNumber(prefix, written), number);
    QCOMPARE(isTimeStampName(prefix, written), timeStamp);
    // A name counts as an entry file exactly when it reads back as a sequential file numbered 1 to
    // 9 or as a time stamp.
    QCOMPARE(isEntryFileName(prefix, written), number > 0 || timeStamp);
}

// storedSignatureStart gives the offset of a GIF87a signature the fetch would store from, or -1. A
// GIF89a gives -1 even though hasGifHeader accepts it. hasGifHeader looks only at the very start,
// so leading bytes make it false. endsWithTrailer looks only for a final semicolon.
void TestPictureNames::wholePictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("storedFrom"); // where the fetch would store from
    QTest::addColumn<bool>("gifHeader");
    QTest::addColumn<bool>("trailer");
    QTest::newRow("GIF87a picture") << QByteArray("GIF87a...;") << qsizetype(0) << true << true;
    QTest::newRow("GIF89a: shown, not stored") << QByteArray("GIF89a...;") << qsizetype(-1) << true << true;
    QTest::newRow("picture after other bytes") << QByteArray("xxGIF87a..;") << qsizetype(2) << false << true;
    QTest::newRow("cut short") << QByteArray("GIF87a...") << qsizetype(0) << true << false;
    QTest::newRow("empty") << QByteArray() << qsizetype(-1) << false << false;
}

void TestPictureNames::wholePictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, storedFrom);
    QFETCH(bool, gifHeader);
    QFETCH(bool, trailer);
    QCOMPARE(storedSignatureStart(bytes), storedFrom);
    QCOMPARE(hasGifHeader(bytes), gifHeader);
    QCOMPARE(endsWithTrailer(bytes), trailer);
}

void TestPictureNames::archiveNameTimes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("time"); // ISO in UTC, empty for no archive name
    QTest::newRow("a GIF") << "KOKX_20261213_010812.gif"
                           << "KOKX"
                           << "2026-12-13T01:08:12Z";
    QTest::newRow("a PNG") << "KOKX_20261213_010812.png"
                           << "KOKX"
                           << "2026-12-13T01:08:12Z";
    QTest::newRow("a taken name") << "KOKX_20261213_010812-2.gif"
                                  << "KOKX"
                                  << "2026-12-13T01:08:12Z";
    QTest::newRow("a long prefix") << "KENXanb_20260101_000000-13.gif"
                                   << "KENXanb"
                                   << "2026-01-01T00:00:00Z";
    QTest::newRow("leap day") << "KOKX_20280229_235959.gif"
                              << "KOKX"
                              << "2028-02-29T23:59:59Z";
    QTest::newRow("no such day") << "KOKX_20270229_120000.gif"
                                 << "KOKX"
                                 << "";
    QTest::newRow("no such hour") << "KOKX_20261213_250000.gif"
                                  << "KOKX"
                                  << "";
    QTest::newRow("a leap second") << "KOKX_20261231_235960.gif"
                                   << "KOKX"
                                   << "";
    QTest::newRow("another prefix") << "KOKX_20261213_010812.gif"
                                    << "KENX"
                                    << "";
    QTest::newRow("a shorter prefix") << "KOKX_20261213_010812.gif"
                                      << "KOK"
                                      << "";
    QTest::newRow("a time-stamp name") << "KOKX_0108.gif"
                                       << "KOKX"
                                       << "";
    QTest::newRow("a sequential name") << "KOKX1.gif"
                                       << "KOKX"
                                       << "";
    QTest::newRow("no extension") << "KOKX_20261213_010812"
                                  << "KOKX"
                                  << "";
    QTest::newRow("another extension") << "KOKX_20261213_010812.jpg"
                                       << "KOKX"
                                       << "";
    QTest::newRow("upper-case extension") << "KOKX_20261213_010812.GIF"
                                          << "KOKX"
                                          << "";
    // Number suffixes start at -2. A -1, a leading zero and a sign are all refused, so each number
    // has exactly one spelling.
    QTest::newRow("-1 is never made") << "KOKX_20261213_010812-1.gif"
                                      << "KOKX"
                                      << "";
    QTest::newRow("a leading zero") << "KOKX_20261213_010812-02.gif"
                                    << "KOKX"
                                    << "";
    QTest::newRow("a sign") << "KOKX_20261213_010812-+2.gif"
                            << "KOKX"
                            << "";
    QTest::newRow("letters for digits") << "KOKX_2026121a_010812.gif"
                                        << "KOKX"
                                        << "";
    QTest::newRow("a dash for the underscore") << "KOKX_20261213-010812.gif"
                                               << "KOKX"
                                               << "";
    QTest::newRow("one digit short") << "KOKX_20261213_01081.gif"
                                     << "KOKX"
                                     << "";
    QTest::newRow("empty prefix") << "_20261213_010812.gif"
                                  << ""
                                  << "";
}

void TestPictureNames::archiveNameTimes()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(QString, time);
    const QDateTime read = readArchiveName(prefix, name).time;
    QCOMPARE(read.isValid(), !time.isEmpty());
    if (read.isValid()) {
        // An archive time must come back with a UTC spec, not just the right instant.
        QCOMPARE(read.timeSpec(), Qt::UTC);
        QCOMPARE(read.toString(Qt::ISODate), time);
    }
}

// Each row builds an archive name from a Last-Modified header and numbers it. It then reads the
// name back both with its prefix and without it.
void TestPictureNames::archiveNumbersReadBack_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("extension");
    // Number 1 must read back as 1 even though a -1 suffix is refused, so the plain, unnumbered
    // name stands for it.
    QTest::newRow("the name itself") << 1 << ".gif";
    QTest::newRow("-2") << 2 << ".gif";
    QTest::newRow("-9") << 9 << ".png";
    QTest::newRow("-10, two digits") << 10 << ".gif";
    // Two-digit numbers up to 99 must survive the whole round trip.
    QTest::newRow("-99, the last made") << 99 << ".png";
}

void TestPictureNames::archiveNumbersReadBack()
{
    QFETCH(int, number);
    QFETCH(QString, extension);
    const QString name =
        numberedArchiveName(archiveName("KENXanb", "Sun, 13 Dec 2026 01:08:12 GMT", extension), number);
    const ArchiveNameReading reading = readArchiveName("KENXanb", name);
    QVERIFY2(reading.ok(), qPrintable(name));
    QCOMPARE(reading.time, QDateTime(QDate(2026, 12, 13), QTime(1, 8, 12), Qt::UTC));
    QCOMPARE(reading.number, number);
    // Read without its prefix, as a folder without a fetch list is read.
    const ArchiveNameReading found = readArchiveName(name);
    QCOMPARE(found.prefix, "KENXanb");
    QCOMPARE(found.time, reading.time);
    QCOMPARE(found.number, number);
}

// Without a prefix given, readArchiveName takes everything before the date part as the prefix, and
// that part may hold hyphens and underscores. It refuses an empty prefix, and refuses the
// eight-character KENXanbv while the seven-character KENXanb is accepted elsewhere.
void TestPictureNames::archivePrefixesFound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix"); // empty: no archive name
    QTest::newRow("a short prefix") << "K_20261213_010812.gif"
                                    << "K";
    QTest::newRow("a prefix with a hyphen, taken") << "ab-1_20261213_010812-3.png"
                                                   << "ab-1";
    QTest::newRow("a prefix with an underscore") << "KE_X_20261213_010812.gif"
                                                 << "KE_X";
    QTest::newRow("a prefix longer than an entry's") << "KENXanbv_20261213_010812.gif"
                                                     << "";
    QTest::newRow("no prefix") << "_20261213_010812.gif"
                               << "";
    QTest::newRow("a time-stamp name") << "KENX_0108.gif"
                                       << "";
    QTest::newRow("no date") << "KENX_20261313_010812.gif"
                             << "";
    QTest::newRow("too short") << ".gif"
                               << "";
}

void TestPictureNames::archivePrefixesFound()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    const ArchiveNameReading reading = readArchiveName(name);
    QCOMPARE(reading.ok(), !prefix.isEmpty());
    QCOMPARE(reading.prefix, prefix);
}

// sequentialDigit reads only ASCII digits. A letter or another script's digit gives 0, just like
// '0' itself, and the same holds when that character sits inside a full name.
void TestPictureNames::sequentialDigits_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<int>("number");
    QTest::newRow("0") << QChar('0') << 0;
    QTest::newRow("1") << QChar('1') << 1;
    // The top digit is built from LastSequentialNumber, so this row follows any change to that
    // constant.
    QTest::newRow("the last") << QChar('0' + LastSequentialNumber) << LastSequentialNumber;
    QTest::newRow("a letter") << QChar('a') << 0;
    QTest::newRow("another script's digit") << QChar(0x0663) << 0;
}

void TestPictureNames::sequentialDigits()
{
    QFETCH(QChar, c);
    QFETCH(int, number);
    QCOMPARE(sequentialDigit(c), number);
    QCOMPARE(sequentialNumber("KENX", "KENX" + QString(c) + PictureSuffix), number);
}

void TestPictureNames::pictureSuffixes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture");
    QTest::newRow("gif") << "KENX1.gif" << true;
    QTest::newRow("png") << "KENX1.png" << true;
    QTest::newRow("capitals") << "KENX1.GIF" << false;
    QTest::newRow("another extension") << "KENX1.jpg" << false;
    QTest::newRow("the suffix alone") << ".png" << true;
}

void TestPictureNames::pictureSuffixes()
{
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QCOMPARE(hasPictureSuffix(name), picture);
}

void TestPictureNames::fullAddressPrefixes_data()
{
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("designed path") << "KENXanbv.gif"
                                   << "KENXanb";
    QTest::newRow("file name of an address") << "https://radar.example.org/ridge/standard/KOKX_0.gif"
                                             << "KOKX_0_";
    QTest::newRow("capital scheme, query left out") << "HTTP://h/a/KENX.gif?x=1"
                                                    << "KENX_gi";
    QTest::newRow("unsafe characters made safe") << "http://h/%2E%2E%20x"
                                                 << "___x";
    QTest::newRow("no file name") << "http://h/dir/"
                                  << "picture";
}

void TestPictureNames::fullAddressPrefixes()
{
    QFETCH(QString, imagePath);
    QFETCH(QString, prefix);
    QCOMPARE(filePrefix(imagePath), prefix);
}

// samePrefixPath returns another path in the list that gives the same file prefix as the path at
// index, or an empty string if there is none. Two designed paths that share a prefix do not count,
// since they keep their own names.
void TestPictureNames::samePrefixEntries_data()
{
    QTest::addColumn<QStringList>("imagePaths");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("other");
    const QString address = "https://radar.example.org/ridge/KENXanbv.gif";
    QTest::newRow("an address and a designed path") << QStringList{"KENXanbv.gif", address} << 1 << "KENXanbv.gif";
    QTest::newRow("a designed path and an address") << QStringList{"KENXanbv.gif", address} << 0 << address;
    QTest::newRow("two addresses") << QStringList{address, "http://other.example.org/KENXanbz.gif"} << 0
                                   << "http://other.example.org/KENXanbz.gif";
    QTest::newRow("two designed paths keep their names") << QStringList{"KENXanbv.gif", "KENXanbz.gif"} << 0 << "";
    QTest::newRow("different prefixes") << QStringList{"KOKXanbv.gif", address} << 1 << "";
    QTest::newRow("alone") << QStringList{address} << 0 << "";
}

void TestPictureNames::samePrefixEntries()
{
    QFETCH(QStringList, imagePaths);
    QFETCH(int, index);
    QFETCH(QString, other);
    QCOMPARE(samePrefixPath(imagePaths, index), other);
}

// dateTimeFromLastModified accepts only the exact header form. That means English weekday and
// month abbreviations in their usual capitals, a two-digit day, a four-digit year, GMT, and
// nothing after it. The calendar checks refuse 29 February 2027, hour 24 and second 60, and the
// dashed form with a full weekday is refused too.
void TestPictureNames::lastModifiedTimes_data()
{
    QTest::addColumn<QString>("lastModified");
    QTest::addColumn<QString>("time"); // ISO in UTC, empty for none
    QTest::newRow("the form servers send") << "Sun, 13 Dec 2026 01:08:12 GMT"
                                           << "2026-12-13T01:08:12Z";
    QTest::newRow("leap day") << "Tue, 29 Feb 2028 23:59:59 GMT"
                              << "2028-02-29T23:59:59Z";
    QTest::newRow("no such day") << "Mon, 29 Feb 2027 12:00:00 GMT"
                                 << "";
    QTest::newRow("no such hour") << "Sun, 13 Dec 2026 24:00:00 GMT"
                                  << "";
    QTest::newRow("a leap second") << "Thu, 31 Dec 2026 23:59:60 GMT"
                                   << "";
    QTest::newRow("no such month") << "Sun, 13 Dex 2026 01:08:12 GMT"
                                   << "";
    QTest::newRow("a month across two names") << "Sun, 13 anF 2026 01:08:12 GMT"
                                              << "";
    QTest::newRow("lower-case month") << "Sun, 13 dec 2026 01:08:12 GMT"
                                      << "";
    QTest::newRow("no such weekday") << "Sux, 13 Dec 2026 01:08:12 GMT"
                                     << "";
    QTest::newRow("another zone") << "Sun, 13 Dec 2026 01:08:12 UTC"
                                  << "";
    QTest::newRow("a sign in the year") << "Sun, 13 Dec -026 01:08:12 GMT"
                                        << "";
    QTest::newRow("one digit for the day") << "Sun, 3 Dec 2026 01:08:12 GMT "
                                           << "";
    QTest::newRow("the obsolete form") << "Sunday, 13-Dec-26 01:08:12 GMT"
                                       << "";
    QTest::newRow("trailing space") << "Sun, 13 Dec 2026 01:08:12 GMT "
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPictureNames::lastModifiedTimes()
{
    QFETCH(QString, lastModified);
    QFETCH(QString, time);
    const QDateTime read = dateTimeFromLastModified(lastModified);
    QCOMPARE(read.isValid(), !time.isEmpty());
    if (read.isValid())
        QCOMPARE(read.toUTC().toString(Qt::ISODate), time);
}

QTEST_GUILESS_MAIN(TestPictureNames)
#include "test_picture_names.moc"
