/*
 * Feeds one list of retrieval events to a console display and to the retrieval window, then checks
 * that both show the same entry lines. ConsoleDisplay writes through a FetchLog into two in-memory
 * buffers, with times from a fake clock. The screen's lines are read back from its List3, and
 * afterwards the window is shown to check that each line fits its box.
 */
#include "FakeClock.h"
#include "fetch/ConsoleDisplay.h"
#include "fetch/FetchLog.h"
#include "retrieval/RetrievalNews.h"
#include "ui/RetrievalScreen.h"

#include <QBuffer>
#include <QListWidget>
#include <QtTest>

using namespace stormtap;

// The window and the fetcher show a run from the same events: the same status
// lines, each made of the event's values.
class TestRetrievalNews : public QObject {
    Q_OBJECT
private slots:
    void windowAndConsoleShowTheSameLines();
};

namespace {

// The Stored line shows it in full, and the Repeat line shows its last twelve characters,
// "01:08:12 GMT".
const QString LastModified = "Sun, 13 Dec 2026 01:08:12 GMT";

// Every ended entry gets the same LastModified; number defaults to 0 for outcomes whose line
// carries no picture number.
news::EntryEnded ended(qint16 entry, FetchOutcome outcome, const QString &prefix, qint16 number = 0)
{
    return news::EntryEnded{entry, std::move(outcome), prefix, LastModified, number};
}

QStringList screenLines(const RetrievalScreen &screen)
{
    QStringList lines;
    for (int row = 0; row < screen.List3->count(); ++row)
        lines << screen.List3->item(row)->text();
    return lines;
}

} // namespace

void TestRetrievalNews::windowAndConsoleShowTheSameLines()
{
    FakeClock clock;
    QBuffer out, err;
    // A QBuffer that is not open refuses writes, so both must be opened before FetchLog writes to
    // them.
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    FetchLog log(out, err, clock);
    ConsoleDisplay console(log);
    RetrievalScreen screen;

    const QDateTime at = clock.localNow();
    // The round runs from the clock's now to 300 s later, matching the 300000 ms; the Stopped
    // fourth entry adds no line of its own.
    const std::vector<RetrievalEvent> events{
        news::RunStarted{3},
        news::RoundStarted{1, at, at.addSecs(300), 300000},
        news::EntryStarted{1, "Site KENX", true},
        news::Downloading{true},
        news::Progress{40},
        news::EntryEnded(ended(1, FetchOutcome{FetchOutcome::Stored}, "KENX", 4)),
        news::EntryStarted{2, "Site KFFC", true},
        news::EntryEnded(
            ended(2, FetchOutcome{FetchOutcome::NotModified, 0, 0, "KFFC_20261213_010812.gif"}, "KFFC", 2)),
        news::EntryStarted{3, "Site KABR", true},
        news::EntryEnded(ended(3, FetchOutcome{FetchOutcome::HttpStatus, 404}, "KABR")),
        news::EntryStarted{4, "Site KOKX", true},
        news::EntryEnded(ended(4, FetchOutcome{FetchOutcome::Stopped}, "KOKX")),
        news::Downloading{false},
        news::ArchivePruned{12, {"KENX", "KFFC", "KABR"}, QDateTime(QDate(2026, 12, 11), QTime(14, 10), Qt::UTC)},
    };
    // Both receive each event in the same order, so any difference in their lines comes from
    // formatting alone.
    for (const RetrievalEvent &event : events) {
        console.tell(event);
        screen.tell(event);
    }

    const QStringList expected{
        "KENX ... " + LastModified + " -  #4",
        "KFFC -- Repeat 01:08:12 GMT #2 (the same picture as KFFC_20261213_010812.gif)", "KABR -- Failed 404",
        "Getting Site KOKX", // a stopped fetch's line stays as it was
    };
    const QString cleanup = "Cleanup: 12 pictures of KENX, KFFC and KABR removed; kept from 2026-12-11 14:10 UTC on.";
    // The cleanup line joins the three prefixes as "KENX, KFFC and KABR" and gives the UTC time as
    // 2026-12-11 14:10; the screen adds it to the list, but the console keeps it out of lines()
    // and writes it only to the out buffer.
    QCOMPARE(screenLines(screen), expected + QStringList{cleanup}); // below the entries' lines
    QCOMPARE(console.lines(), expected);
    QVERIFY(out.data().contains(cleanup.toUtf8()));

    // Every line fits the box: a long one is shortened, not cut off.
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    for (int row = 0; row < screen.List3->count(); ++row) {
        const QRect shown = screen.List3->visualItemRect(screen.List3->item(row));
        // A right edge inside the viewport width shows that a long line was shortened to fit.
        QVERIFY2(shown.right() < screen.List3->viewport()->width(), qPrintable(QString::number(shown.right())));
    }
    // A failed entry goes to the error stream, while the round's notice goes to the normal one.
    QVERIFY(err.data().contains("KABR -- Failed 404"));
    QVERIFY(out.data().contains("Round 1 of 3, next round at "));
}

QTEST_MAIN(TestRetrievalNews)
#include "test_retrieval_news.moc"
