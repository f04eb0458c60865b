/*
 * Checks each of the first two tab pages shown after clicking Command1[0] and finds that every
 * label, button, line edit and list widget on it renders no smaller than the window's own font.
 * The data function gives the page index; the test walks every descendant of that page and
 * compares pixel sizes.
 */
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace stormtap;

// No text of the configuration pages is drawn smaller than the window's own:
// captions sized for the design's bitmap face were unreadable in its outline
// replacements.
class TestPageFonts : public QObject {
    Q_OBJECT
private slots:
    void noTextSmallerThanTheWindows_data();
    void noTextSmallerThanTheWindows();
};

void TestPageFonts::noTextSmallerThanTheWindows_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Setup") << 0;
    QTest::newRow("Radar Sites") << 1;
}

void TestPageFonts::noTextSmallerThanTheWindows()
{
    QFETCH(int, page);
    WindowFixture fixture;
    click(fixture.window->Command1[0]);
    QWidget *shown = fixture.window->SSTab1->pages->widget(page);
    // QFontInfo reports the size the font actually resolves to, so point-sized and pixel-sized
    // fonts compare alike; a zero here would let every check pass.
    const int normal = QFontInfo(fixture.window->font()).pixelSize();
    QVERIFY(normal > 0);
    int texts = 0;
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        const bool text = qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget) ||
                          qobject_cast<QLineEdit *>(widget) || qobject_cast<QListWidget *>(widget);
        if (!text)
            continue;
        ++texts;
        const int size = QFontInfo(widget->font()).pixelSize();
        QVERIFY2(size >= normal, qPrintable(QStringLiteral("%1 is drawn %2 px tall, the window's text %3 px")
                                                .arg(widget->objectName())
                                                .arg(size)
                                                .arg(normal)));
    }
    // Requiring more than ten text widgets keeps a wrong or empty page from passing by checking
    // nothing.
    QVERIFY(texts > 10);
}

QTEST_MAIN(TestPageFonts)
#include "test_page_fonts.moc"
