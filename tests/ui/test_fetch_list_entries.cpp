/*
 * Tests the fetch list (List2) on the Radar Sites page: how GLAVEN.CFG entries are shown, edited
 * in place, refused, removed and written back by Save. Screen builds on WindowFixture with the
 * three sites of ThreeSites, writes GLAVEN.CFG and then presses Configure, which loads the file.
 * Pressing Configure again reloads what Save wrote. Each test compares the list's lines with
 * expected texts, and the saved bytes with a file built from header() and entry().
 */
#include "PageFiles.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace stormtap;

namespace {

using namespace page_files;

// Both addresses are on one server and differ only in their file name, so their readable texts
// must differ in more than the host.
const QByteArray Reflectivity = "http://127.0.0.1:20100/ridge/standard/KOKX_N0R_0.gif";
const QByteArray Velocity = "http://127.0.0.1:20100/ridge/standard/KOKX_N0V_0.gif";

// The started window on the Radar Sites page, with GLAVEN.CFG loaded.
struct Screen : WindowFixture {
    explicit Screen(const QByteArray &config) : WindowFixture(ThreeSites)
    {
        writeFile(QStringLiteral("GLAVEN.CFG"), config);
        configure();
    }
    // Presses Configure and turns to tab 1, the Radar Sites page; called again later to read back
    // what Save wrote.
    void configure()
    {
        click(window->Command1[0]);
        window->SSTab1->tabs->setCurrentIndex(1);
    }
    QListWidget *list2() const { return find<QListWidget>("List2"); }
    QByteArray config() const { return readFile(dir.filePath("GLAVEN.CFG")); }
    void save() { click(find<QPushButton>("SSCommand1(2)")); }
    void select(int row)
    {
        QListWidget *list = list2();
        // Clicks the row's centre on the viewport, so selection goes through the same mouse
        // handling a user's click does.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QVERIFY(list->item(row)->isSelected());
    }
    // Edits the selected line in place, as F2 and typing do.
    void editSelected(const QString &text)
    {
        QTest::keyClick(list2(), Qt::Key_F2);
        // F2 opens the view's line editor and gives it focus, so the focus widget is that editor.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        const QPointer<QLineEdit> open(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        // Each character goes as a key event carrying it as text with no key code, so characters
        // that no key produces, such as ü, reach the editor too.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the text and closes the editor once back in the event loop.
        QTRY_VERIFY(open.isNull());
    }
};

} // namespace

class TestFetchListEntries : public QObject {
    Q_OBJECT
private slots:
    void fullAddressesReadApart();
    void addedAddressTakesItsReadableText();
    void entryTextIsEditedAndSaved();
    void editedTextsThatCannotBeKept_data();
    void editedTextsThatCannotBeKept();
    void oneEntryIsRemoved_data();
    void oneEntryIsRemoved();
    void removingASiteEntryFreesItsBox();
};

// Saved by an earlier version with the address as their text, two addresses on
// one server read apart; the address stays in the tooltip.
void TestFetchListEntries::fullAddressesReadApart()
{
    Screen screen(header() + entry(Reflectivity, Reflectivity) + entry(Velocity, Velocity));
    QCOMPARE(lines(screen.list2()),
             (QStringList{"KOKX Base Reflectivity (127.0.0.1)", "KOKX Base Velocity (127.0.0.1)"}));
    QCOMPARE(screen.list2()->item(1)->toolTip(), QString::fromLatin1(Velocity));
    QCOMPARE(screen.list2()->textElideMode(), Qt::ElideMiddle);
    // Written back as it was read.
    screen.save();
    QCOMPARE(screen.config(), header() + entry(Reflectivity, Reflectivity) + entry(Velocity, Velocity));
}

void TestFetchListEntries::addedAddressTakesItsReadableText()
{
    Screen screen(header());
    auto *address = screen.find<QLineEdit>("txtAddress");
    // Typing an address into txtAddress and pressing Return adds an entry; unlike a loaded one,
    // its readable text is what Save stores.
    QTest::keyClicks(address, QString::fromLatin1(Velocity));
    QTest::keyClick(address, Qt::Key_Return);
    QCOMPARE(lines(screen.list2()), QStringList{"KOKX Base Velocity (127.0.0.1)"});
    screen.save();
    QCOMPARE(screen.config(), header() + entry(Velocity, "KOKX Base Velocity (127.0.0.1)"));
}

// The text is edited in place; Save keeps it as the entry's display text, and
// an emptied text takes the readable default again. A site's line is not edited.
void TestFetchListEntries::entryTextIsEditedAndSaved()
{
    Screen screen(header() + ChicagoVelocity + entry(Reflectivity, Reflectivity));
    QVERIFY(!(screen.list2()->item(0)->flags() & Qt::ItemIsEditable));
    QVERIFY(screen.list2()->item(1)->flags() & Qt::ItemIsEditable);
    screen.select(1);
    screen.editSelected(QString::fromUtf8("Upton \"Ridge\" Zürich"));
    QCOMPARE(lines(screen.list2()),
             (QStringList{"Chicago, IL    Base Velocity", QString::fromUtf8("Upton \"Ridge\" Zürich")}));
    screen.save();
    // In the file the inner double quotes are doubled, and ü is the single Latin-1 byte 0xFC.
    QCOMPARE(screen.config(), header() + ChicagoVelocity + entry(Reflectivity, "Upton \"\"Ridge\"\" Z\xFCrich"));
    QVERIFY(screen.messages.empty());

    screen.configure(); // read back
    QCOMPARE(lines(screen.list2()),
             (QStringList{"Chicago, IL    Base Velocity", QString::fromUtf8("Upton \"Ridge\" Zürich")}));
    // List row 1 corresponds to Selections[2] in the state, which holds the edited text after the
    // reload.
    QCOMPARE(screen.state.Selections[2].DisplayText, QString::fromUtf8("Upton \"Ridge\" Zürich"));

    screen.select(1);
    // Emptying the text brings back the readable default, and Save then writes that default rather
    // than the address the file began with.
    screen.editSelected(QString());
    QCOMPARE(screen.list2()->item(1)->text(), QStringLiteral("KOKX Base Reflectivity (127.0.0.1)"));
    screen.save();
    QCOMPARE(screen.config(), header() + ChicagoVelocity + entry(Reflectivity, "KOKX Base Reflectivity (127.0.0.1)"));
}

// Each row gives a text the editor must refuse and a part that the refusal message must contain.
void TestFetchListEntries::editedTextsThatCannotBeKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("Radar \u2603") << "Latin-1";
    // Begins with the text of a site, Chicago, IL, from ThreeSites.
    QTest::newRow("a site's start") << "Chicago, IL radar"
                                    << "starts like the site \"Chicago, IL\"";
    // 201 characters, one over the limit of 200.
    QTest::newRow("too long") << QString(201, QLatin1Char('x')) << "at most 200";
}

// Refused with a message: the entry keeps its text, and the file is as before.
void TestFetchListEntries::editedTextsThatCannotBeKept()
{
    QFETCH(QString, text);
    QFETCH(QString, said);
    const QByteArray file = header() + entry(Reflectivity, "Upton radar");
    Screen screen(file);
    screen.select(0);
    screen.editSelected(text);
    QCOMPARE(screen.messages.size(), size_t(1));
    QVERIFY2(screen.messages[0].text.contains(said), qPrintable(screen.messages[0].text));
    QCOMPARE(lines(screen.list2()), QStringList{"Upton radar"});
    screen.save();
    QCOMPARE(screen.config(), file);
}

void TestFetchListEntries::oneEntryIsRemoved_data()
{
    // Rows 0 to 2 of the list start as Chicago's site entry, Upton reflectivity and the velocity
    // address. Each data row names the one to remove, whether it goes by Delete or by Remove, and
    // what the list and the saved file then hold.
    const QByteArray reflectivity = entry(Reflectivity, "Upton reflectivity");
    const QByteArray velocity = entry(Velocity, Velocity);
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("deleteKey");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("the middle one, Remove")
        << 1 << false << QStringList{"Chicago, IL    Base Velocity", "KOKX Base Velocity (127.0.0.1)"}
        << header() + ChicagoVelocity + velocity;
    QTest::newRow("the last one, Delete")
        << 2 << true << QStringList{"Chicago, IL    Base Velocity", "Upton reflectivity"}
        << header() + ChicagoVelocity + reflectivity;
    QTest::newRow("a site's entry, Delete")
        << 0 << true << QStringList{"Upton reflectivity", "KOKX Base Velocity (127.0.0.1)"}
        << header() + reflectivity + velocity;
    QTest::newRow("the first one, Remove")
        << 0 << false << QStringList{"Upton reflectivity", "KOKX Base Velocity (127.0.0.1)"}
        << header() + reflectivity + velocity;
}

// One of three entries goes; the others keep their order, and the file saved
// holds exactly them.
void TestFetchListEntries::oneEntryIsRemoved()
{
    QFETCH(int, row);
    QFETCH(bool, deleteKey);
    QFETCH(QStringList, left);
    QFETCH(QByteArray, saved);
    Screen screen(header() + ChicagoVelocity + entry(Reflectivity, "Upton reflectivity") + entry(Velocity, Velocity));
    screen.select(row);
    if (deleteKey)
        QTest::keyClick(screen.list2(), Qt::Key_Delete);
    else
        click(screen.find<QPushButton>("cmdConfigRemove"));
    QCOMPARE(lines(screen.list2()), left);
    screen.save();
    QCOMPARE(screen.config(), saved);
    // Reloading the saved file shows the same two lines and an EntryCount of 2, so the state
    // matches the list.
    screen.configure();
    QCOMPARE(lines(screen.list2()), left);
    QCOMPARE(screen.state.EntryCount, qint16(2));

    // Clear still empties the list.
    click(screen.find<QPushButton>("cmdConfigClear"));
    QCOMPARE(screen.list2()->count(), 0);
    screen.save();
    QCOMPARE(screen.config(), header());
}

// The selected site shows its product free again, to be added anew.
void TestFetchListEntries::removingASiteEntryFreesItsBox()
{
    Screen screen(header() + ChicagoVelocity);
    auto *list1 = screen.find<QListWidget>("List1");
    // List1 shows a site by its text; Chicago is Sites[0], the first line of ThreeSites, though it
    // is sorted last in the list.
    const QList<QListWidgetItem *> chicago = list1->findItems("KCCC Chicago, IL", Qt::MatchExactly);
    QCOMPARE(chicago.size(), 1);
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(chicago[0]).center());
    auto *velocity = screen.find<QCheckBox>("cfgCheckNIDS(1)");
    // With its Base Velocity entry in the fetch list, Chicago's box for that product is ticked and
    // cannot be changed.
    QVERIFY(velocity->isChecked() && !velocity->isEnabled());
    screen.select(0);
    click(screen.find<QPushButton>("cmdConfigRemove"));
    QCOMPARE(screen.list2()->count(), 0);
    // Removing the entry unticks and frees the box, and clears ProductChosen[1] for the site.
    QVERIFY(!velocity->isChecked() && velocity->isEnabled());
    QVERIFY(!screen.state.Sites[0].ProductChosen[1]);
}

QTEST_MAIN(TestFetchListEntries)
#include "test_fetch_list_entries.moc"
