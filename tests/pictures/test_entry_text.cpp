/*
 * Checks the text an entry shows. fullAddressText turns an address into a site-and-product label
 * followed by the host in parentheses, and entryText chooses between an entry's own text and that
 * label. Each _data slot fills named rows whose columns its paired slot reads with QFETCH and
 * checks with QCOMPARE, so every row runs as a separate case.
 */
#include "pictures/EntryText.h"

#include <QtTest>

using namespace stormtap;

// Entries on one server differ in their file names only: the text each shows
// tells them apart without a tooltip.
class TestEntryText : public QObject {
    Q_OBJECT
private slots:
    void fullAddressTexts_data();
    void fullAddressTexts();
    void entryTexts_data();
    void entryTexts();
};

// The rows pin down the label's rules. The port, query and fragment are dropped, and the host is
// lower-cased with IPv6 brackets kept. Percent escapes are decoded before the name is read. A name
// with no site code falls back to the file name, then to the folder with its trailing slash, then
// to the host alone.
void TestEntryText::fullAddressTexts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    // A site-then-product file name gives the site code and the product's name, and its trailing
    // number is not shown.
    QTest::newRow("site and product, the port left out") << "http://127.0.0.1:20100/ridge/standard/KOKX_N0R_0.gif"
                                                         << "KOKX Base Reflectivity (127.0.0.1)";
    QTest::newRow("another product of the same site") << "http://127.0.0.1:20100/ridge/standard/KOKX_N0V_0.gif"
                                                      << "KOKX Base Velocity (127.0.0.1)";
    QTest::newRow("three-letter site, product in a folder too")
        << "https://radar.example.org/ridge/RadarImg/N1P/OKX_N1P_0.gif"
        << "OKX 1-Hr Precip Total (radar.example.org)";
    QTest::newRow("product from the folder") << "https://radar.example.org/ridge/lite/NCR/OKX_0.png"
                                             << "OKX Composite Reflectivity (radar.example.org)";
    // A product code that has no name in the table is shown as the code itself, here N0Q.
    QTest::newRow("a code no product of ours has") << "https://radar.example.org/KOKX_N0Q_3.png"
                                                   << "KOKX N0Q (radar.example.org)";
    QTest::newRow("site without a product") << "https://radar.example.org/ridge/standard/KOKX_0.gif"
                                            << "KOKX (radar.example.org)";
    QTest::newRow("IPv6 host") << "http://[::1]:8080/KOKX_N0R_0.gif"
                               << "KOKX Base Reflectivity ([::1])";
    QTest::newRow("host in capitals") << "HTTP://Radar.Example.ORG/latest.gif"
                                      << "latest.gif (radar.example.org)";
    QTest::newRow("file name without a site") << "https://radar.example.org/images/latest_radar.gif"
                                              << "latest_radar.gif (radar.example.org)";
    QTest::newRow("no file name: the folder") << "https://radar.example.org/ridge/standard/"
                                              << "standard/ (radar.example.org)";
    QTest::newRow("no path at all") << "https://radar.example.org"
                                    << "radar.example.org";
    QTest::newRow("query string left out") << "https://radar.example.org/cgi-bin/radar.php?site=KOKX&product=N0R"
                                           << "radar.php (radar.example.org)";
    QTest::newRow("fragment left out") << "https://radar.example.org/KOKX_N0R_0.gif#top"
                                       << "KOKX Base Reflectivity (radar.example.org)";
    QTest::newRow("escaped underscores") << "http://radar.example.org/radar%20images/KOKX%5FN0R%5F0.gif"
                                         << "KOKX Base Reflectivity (radar.example.org)";
    QTest::newRow("escaped blank") << "http://radar.example.org/my%20radar.gif"
                                   << "my radar.gif (radar.example.org)";
    QTest::newRow("escaped Latin-1 letter")
        << "http://radar.example.org/M%C3%BCnster.gif" << QString::fromUtf8("Münster.gif (radar.example.org)");
    // The escaped character beyond Latin-1 and the escaped line end each become one question mark.
    QTest::newRow("escapes beyond Latin-1 and a line end") << "http://radar.example.org/snow%E2%98%83%0Aman.gif"
                                                           << "snow??man.gif (radar.example.org)";
    // A name of 300 letters plus the suffix keeps 18 letters, then an ellipsis, then its last 19
    // characters (11 letters and _end.gif), which makes 40 characters in all.
    QTest::newRow("very long name cut in the middle")
        << "http://radar.example.org/" + QString(300, QLatin1Char('a')) + "_end.gif"
        << QString(18, QLatin1Char('a')) + "..." + QString(11, QLatin1Char('a')) + "_end.gif (radar.example.org)";
    // Text that is not an address, such as a site's designed image path, is returned unchanged.
    QTest::newRow("not an address: as it is") << "KENXanbv.gif"
                                              << "KENXanbv.gif";
}

void TestEntryText::fullAddressTexts()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    QCOMPARE(fullAddressText(address), text);
}

void TestEntryText::entryTexts_data()
{
    // This one address is shared by the rows that test the fallback to the label from
    // fullAddressText.
    const QString address = "http://127.0.0.1:20100/ridge/standard/KOKX_N0R_0.gif";
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<QString>("displayText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a site's entry keeps its line") << "KENXanbv.gif"
                                                   << "Albany, NY     Base Velocity"
                                                   << "Albany, NY     Base Velocity";
    // For a designed path, an empty text stays empty rather than falling back to any label.
    QTest::newRow("a site's empty text stays empty") << "KENXanbv.gif"
                                                     << ""
                                                     << "";
    QTest::newRow("an address with a text of its own") << address << "Upton radar"
                                                       << "Upton radar";
    // For an address, three kinds of text give way to the label made from the address: an empty
    // text, one of blanks only, and one equal to the address itself.
    QTest::newRow("an address without a text") << address << ""
                                               << "KOKX Base Reflectivity (127.0.0.1)";
    QTest::newRow("an address with blanks only") << address << "   "
                                                 << "KOKX Base Reflectivity (127.0.0.1)";
    QTest::newRow("an address named by itself") << address << address << "KOKX Base Reflectivity (127.0.0.1)";
}

void TestEntryText::entryTexts()
{
    QFETCH(QString, imagePath);
    QFETCH(QString, displayText);
    QFETCH(QString, shown);
    QCOMPARE(entryText(imagePath, displayText), shown);
}

QTEST_GUILESS_MAIN(TestEntryText)
#include "test_entry_text.moc"
