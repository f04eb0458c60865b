/*
 * Runs RetrievalCycle against the test radar server for one entry, KENX, and checks what ends up
 * in the image folder. The tests cover how each naming mode names pictures across days, that a
 * repeated or merely re-dated picture is not stored twice, which formats AcceptMoreFormats lets
 * in, and how KeepDays pruning acts round by round. Each test builds a Rig, which reloads State
 * from its Settings and MoreSettings when the cycle asks, records outcomes through a
 * RecordingDisplay, and runs the cycle with runToEnd. The server is started once and reset before
 * each test; control requests such as advance and misbehave move its clock or bend its next
 * replies.
 */
#include "FakeClock.h"
#include "OneRoundSettings.h"
#include "RadarServer.h"
#include "RecordingDisplay.h"
#include "RunToEnd.h"
#include "TestFiles.h"
#include "pictures/LastModifiedTime.h"
#include "pictures/Naming.h"
#include "retrieval/RetrievalCycle.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QtTest>

using namespace stormtap;

// Lets FetchOutcome::Kind be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(FetchOutcome::Kind)

namespace {

// One entry, KENX, fetched from the radar server in runs of one round each.
struct Rig {
    // images is declared before settings, so its temporary folder already exists when
    // oneRoundSettings takes its path.
    explicit Rig(quint16 port, quint8 namingMode) : settings(oneRoundSettings("127.0.0.1", port, images.path()))
    {
        settings.NamingMode = namingMode;
        display.listenTo(cycle);
        // Every fetch end is appended, so outcomes.last() is the result of the most recent entry
        // fetched.
        display.onEntryEnded = [this](qint16, const FetchOutcome &outcome) { outcomes << outcome; };
    }

    void load()
    {
        // The cycle calls this when it loads, so changes a test makes to rig.more after building
        // the Rig, as formats and retentionPrunesOnceARound do, still reach the run.
        state.settings = settings;
        state.more = more;
        state.EntryCount = 1;
        // Selections is filled from index 1, matching an EntryCount of 1.
        state.Selections[1] = SelectionEntry{"KENX", QString(), 1, "Site KENX"};
    }

    QString directory() const { return images.path() + QDir::separator(); }
    QStringList files() const { return QDir(images.path()).entryList(QDir::Files, QDir::Name); }
    QByteArray read(const QString &name) const { return readFile(images.filePath(name)); }
    QDateTime fileTime(const QString &name) const { return QFileInfo(images.filePath(name)).lastModified().toUTC(); }

    QTemporaryDir images;
    Settings settings;
    MoreSettings more;
    State state;
    FakeClock clock;
    RecordingDisplay display;
    // Declared after state, clock and load's members, which the cycle refers to, so those are
    // built first.
    RetrievalCycle cycle{state, clock, [this] { load(); }};
    QList<FetchOutcome> outcomes;
};

} // namespace

class TestArchiveRetrieval : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    // Each test starts from a reset server, so misbehaviours and clock moves from one test never
    // reach the next.
    void init() { QCOMPARE(m_server.control("reset"), QByteArray("ok\n")); }

    void threeDaysAtTheSameMinute_data();
    void threeDaysAtTheSameMinute();
    void aRepeatStoresNothing();
    void theSamePictureUnderANewTimeIsKeptOnce();
    void formats_data();
    void formats();
    void retentionPrunesOnceARound();

private:
    QString lastModified() { return m_server.stats().value("lastModified").toString(); }
    RadarServer m_server;
};

void TestArchiveRetrieval::threeDaysAtTheSameMinute_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fileCount");
    QTest::newRow("time stamp: the same name each day") << 0 << 1;
    QTest::newRow("sequential: each run starts at 1") << 1 << 1;
    // Only date-and-time names change from day to day, so three days leave three files. The other
    // two modes write one name again each day.
    QTest::newRow("date and time: one file a day") << int(namingNumber(Naming::DateTime)) << 3;
}

void TestArchiveRetrieval::threeDaysAtTheSameMinute()
{
    QFETCH(int, mode);
    QFETCH(int, fileCount);
    Rig rig(m_server.port, quint8(mode));
    QStringList times;
    QList<QByteArray> pictures;
    for (int day = 0; day < 3; ++day) {
        if (day > 0)
            QVERIFY(!m_server.control("advance?seconds=86400").isEmpty());
        runToEnd(rig.cycle);
        times << lastModified();
        pictures << m_server.image("KENX");
        QCOMPARE(rig.outcomes.last().kind, FetchOutcome::Stored);
    }
    // Same time of day on the first and third day, which is what would make time-stamp names
    // collide.
    QCOMPARE(timeFromLastModified(times[0]), timeFromLastModified(times[2]));
    const QStringList files = rig.files();
    QCOMPARE(files.size(), fileCount);
    if (mode == namingNumber(Naming::DateTime)) {
        for (int day = 0; day < 3; ++day) {
            const QDateTime time = dateTimeFromLastModified(times[day]);
            // For example, a Last-Modified of 14:10:00 on the first day gives
            // KENX_yyyyMMdd_141000.gif with that day's date.
            const QString name = "KENX_" + time.toString("yyyyMMdd_HHmmss") + ".gif";
            QCOMPARE(files[day], name);
            QCOMPARE(rig.read(name), pictures[day]);
            QCOMPARE(rig.fileTime(name), time);
        }
    } else {
        // The newest picture, with the newest time.
        QCOMPARE(rig.read(files[0]), pictures[2]);
        // The one file holds the third day's bytes and has its modification time set to that
        // picture's Last-Modified.
        QCOMPARE(rig.fileTime(files[0]), dateTimeFromLastModified(times[2]));
    }
}

void TestArchiveRetrieval::aRepeatStoresNothing()
{
    Rig rig(m_server.port, namingNumber(Naming::DateTime));
    runToEnd(rig.cycle);
    const QStringList stored = rig.files();
    QCOMPARE(stored.size(), 1);
    const int alerts = rig.display.alerts;
    // A new run asks without If-Modified-Since and gets the same picture again.
    runToEnd(rig.cycle);
    // The picture is recognised as one already stored, so the outcome is NotModified and no file
    // is written.
    QCOMPARE(rig.outcomes.last().kind, FetchOutcome::NotModified);
    QCOMPARE(rig.display.alerts, alerts); // no new picture: no alert
    QCOMPARE(rig.files(), stored);
    QCOMPARE(rig.display.lines,
             QStringList{"KENX -- Repeat " + lastModified().right(12) + " #0 (the same picture as " + stored[0] + ")"});
    // The entry still records the Last-Modified the server sent this time.
    QCOMPARE(rig.state.Selections[1].LastModified, lastModified());
}

// A server that only touched the file sends the same picture under a new
// Last-Modified: the archive keeps one copy, and the line names it.
void TestArchiveRetrieval::theSamePictureUnderANewTimeIsKeptOnce()
{
    Rig rig(m_server.port, namingNumber(Naming::DateTime));
    runToEnd(rig.cycle);
    const QStringList stored = rig.files();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(rig.display.lines, QStringList{"KENX ... " + lastModified() + " -  " + stored[0]});

    const QByteArray touched = "Sun, 13 Dec 2026 14:10:00 GMT";
    // The header text is passed in hex in the control request; count=1 bends only the next reply.
    QCOMPARE(m_server.control("misbehave?path=KENX&mode=lastmodified&count=1&hex=" + touched.toHex()),
             QByteArray("ok\n"));
    runToEnd(rig.cycle);
    QCOMPARE(rig.outcomes.last().kind, FetchOutcome::NotModified);
    // detail names the stored file that already holds the same bytes.
    QCOMPARE(rig.outcomes.last().detail, stored[0]);
    QCOMPARE(rig.files(), stored);
    QVERIFY2(rig.display.lines.value(0).endsWith(" (the same picture as " + stored[0] + ")"),
             qPrintable(rig.display.lines.value(0)));
    // With no new file stored, the entry still takes the new Last-Modified as its own.
    QCOMPARE(rig.state.Selections[1].LastModified, QString::fromLatin1(touched));
}

void TestArchiveRetrieval::formats_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<FetchOutcome::Kind>("kind");
    QTest::addColumn<QString>("file"); // or the failure's words
    // %1 is filled with the picture's real format in the two rows that refuse it.
    const QString hint = "not a GIF87 picture (a %1 picture: the setting \"Accept GIF89a and PNG\" stores it)";
    QTest::newRow("GIF89a without the setting")
        << "mode=gif89a" << false << FetchOutcome::NotAnImage << hint.arg("GIF89a");
    QTest::newRow("PNG without the setting") << "mode=png" << false << FetchOutcome::NotAnImage << hint.arg("PNG");
    QTest::newRow("GIF89a with the setting") << "mode=gif89a" << true << FetchOutcome::Stored << "KENX1.gif";
    QTest::newRow("PNG with the setting") << "mode=png" << true << FetchOutcome::Stored << "KENX1.png";
    QTest::newRow("GIF87a with the setting") << "mode=delay&ms=0" << true << FetchOutcome::Stored << "KENX1.gif";
    // For failing rows the file column holds the failure's words, which appear after "Failed" in
    // the line.
    QTest::newRow("truncated PNG") << "mode=png&bytes=1500" << true << FetchOutcome::Incomplete << "incomplete picture";
    QTest::newRow("HTML with the setting")
        << "mode=nongif&bytes=3000" << true << FetchOutcome::NotAPicture << "not a picture: text/html";
}

void TestArchiveRetrieval::formats()
{
    QFETCH(QString, misbehaviour);
    QFETCH(bool, accepted);
    QFETCH(FetchOutcome::Kind, kind);
    QFETCH(QString, file);
    QCOMPARE(m_server.control("misbehave?path=KENX&count=1&" + misbehaviour), QByteArray("ok\n"));
    // Naming mode 1 is sequential, so a stored picture is KENX1 with its format's extension.
    Rig rig(m_server.port, 1);
    rig.more.AcceptMoreFormats = accepted;
    runToEnd(rig.cycle);
    QCOMPARE(rig.outcomes.last().kind, kind);
    if (kind == FetchOutcome::Stored) {
        QCOMPARE(rig.files(), QStringList{file});
        const QByteArray bytes = rig.read(file);
        // The stored bytes must start as the extension says: the PNG signature or the GIF8 prefix.
        QVERIFY(bytes.startsWith(file.endsWith(".png") ? QByteArray("\x89PNG") : QByteArray("GIF8")));
        QCOMPARE(rig.fileTime(file), dateTimeFromLastModified(lastModified()));
    } else {
        QVERIFY(rig.files().isEmpty());
        QCOMPARE(rig.display.lines, QStringList{"KENX -- Failed " + file});
    }
}

void TestArchiveRetrieval::retentionPrunesOnceARound()
{
    Rig rig(m_server.port, namingNumber(Naming::DateTime));
    // Pictures older than two days before the clock's now are due for removal.
    rig.more.KeepDays = 2;
    // The fake clock's today is 2024-05-01; the server's pictures are of now.
    rig.clock.base = QDateTime::currentDateTimeUtc();
    const QStringList old = {"KENX_20000101_000000.gif", "KENX_20000102_000000-2.png"};
    // Another site's picture and names not in the date-and-time form; pruning leaves every one of
    // them.
    const QStringList others = {"KABR_20000101_000000.gif", "KENX_0108.gif", "KENX3.gif", "KENX_20000101.gif"};
    for (const QString &name : old + others)
        QVERIFY(writeFile(rig.directory() + name, "x"));
    runToEnd(rig.cycle);
    // Pruned before the round's fetch: the newest of KENX then was an old one, and stays.
    const QString today = "KENX_" + dateTimeFromLastModified(lastModified()).toString("yyyyMMdd_HHmmss") + ".gif";
    QStringList expected = others;
    // old[0] goes in the first round, while old[1], then the newest KENX picture, is kept.
    expected << old[1] << today;
    expected.sort();
    QCOMPARE(rig.files(), expected);
    // Each cleanup that removed something says so in one line.
    const QString kept = rig.clock.base.addDays(-2).toUTC().toString("yyyy-MM-dd HH:mm");
    QCOMPARE(rig.display.cleanups, QStringList{"Cleanup: 1 picture of KENX removed; kept from " + kept + " UTC on."});
    // The next round's pruning finds today's picture the newest.
    runToEnd(rig.cycle);
    // In the second round today's picture is the newest, so old[1] is no longer protected and is
    // removed.
    expected.removeOne(old[1]);
    QCOMPARE(rig.files(), expected);
    // Each of the two rounds removed one picture, so each added one cleanup line.
    QCOMPARE(rig.display.cleanups.size(), 2);
}

QTEST_GUILESS_MAIN(TestArchiveRetrieval)
#include "test_archive_retrieval.moc"
