#include "PrintableText.h"

#include <QtTest>

using namespace stormtap;

class TestPrintableText : public QObject {
    Q_OBJECT
private slots:
    void escapesWhatATerminalWouldObey_data();
    void escapesWhatATerminalWouldObey();
};

void TestPrintableText::escapesWhatATerminalWouldObey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::newRow("a Last-Modified as servers send it") << "Tue, 15 Nov 1994 08:12:31 GMT"
                                                        << "Tue, 15 Nov 1994 08:12:31 GMT";
    QTest::newRow("letters beyond ASCII and a backslash") << "Zürich\\Nord"
                                                          << "Zürich\\Nord";
    QTest::newRow("a picture outside the basic plane")
        << QString::fromUtf8("rain \xF0\x9F\x8C\xA7") << QString::fromUtf8("rain \xF0\x9F\x8C\xA7");
    QTest::newRow("ESC, BEL") << "\x1b[2J\x07"
                              << "\\x1b[2J\\x07";
    QTest::newRow("NUL") << QString(QChar(0)) + "x"
                         << "\\x00x";
    // Line ends and tab are escaped too, so a value cannot break or realign a printed line: "\r\n"
    // comes out as the eight characters \x0d\x0a.
    QTest::newRow("line ends and tab") << "a\r\nb\tc"
                                       << "a\\x0d\\x0ab\\x09c";
    QTest::newRow("DEL and C1 CSI") << QString("a") + QChar(0x7F) + QChar(0x9B) << "a\\x7f\\x9b";
    QTest::newRow("right-to-left override") << QString("gif.") + QChar(0x202E) + "exe"
                                            << "gif.\\u{202e}exe";
    QTest::newRow("lone surrogate") << QString("x") + QChar(0xD800) << "x\\u{d800}";
}

void TestPrintableText::escapesWhatATerminalWouldObey()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QCOMPARE(printableText(text), printed);
}

QTEST_GUILESS_MAIN(TestPrintableText)
#include "test_printable_text.moc"
