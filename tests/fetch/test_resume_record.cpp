/*
 * Tests the resume record, a JSON file that carries a run's config path, server, port and image
 * directory, plus each fetch-list entry's image path, Last-Modified and sequence number.
 * resumeEntries compares an earlier record with recordOf(state, config, directory) for the current
 * run. Where server, port and image directory are unchanged and a path is found, it copies the
 * sequence number and Last-Modified into state.Selections; other entries stay at 1 with an empty
 * Last-Modified. writeResumeRecord and readResumeRecord round-trip the record, and ResumeKeeper
 * decides when a save is worth making.
 */
#include "FetchLog.h"
#include "ResumeKeeper.h"
#include "ResumeRecord.h"
#include "TestFiles.h"
#include "retrieval/Clock.h"
#include "state/State.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace stormtap;

// Which entries of a fetch list go on from the record of the last run.
class TestResumeRecord : public QObject {
    Q_OBJECT
private slots:
    void entriesGoOnOnlyWhereNothingChanged_data();
    void entriesGoOnOnlyWhereNothingChanged();
    void onlyNumbersARunMakesAreTaken_data();
    void onlyNumbersARunMakesAreTaken();
    void aLinkInTheRecordsPlaceIsReplaced_data();
    void aLinkInTheRecordsPlaceIsReplaced();
    void readsBackAsWritten_data();
    void readsBackAsWritten();
    void savedOnlyWhenItSaysSomethingNew();
};

namespace {

// The record a previous run would leave: KENX appears twice, under the distinct numbers 4 and 7,
// so a test can tell which earlier entry each later KENX was matched to.
ResumeRecord lastRun()
{
    return ResumeRecord{"/home/u/GLAVEN.CFG",
                        "radar.example",
                        80,
                        "/home/u/radar/",
                        {{"KENX", "Tue, 15 Nov 1994 08:12:31 GMT", 4},
                         {"KENXanbv.gif", "Tue, 15 Nov 1994 08:14:00 GMT", 12},
                         {"KENX", "Tue, 15 Nov 1994 08:20:00 GMT", 7}}};
}

} // namespace

void TestResumeRecord::entriesGoOnOnlyWhereNothingChanged_data()
{
    QTest::addColumn<QStringList>("fetchList");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("sequenceNumbers"); // 1: started afresh
    const QStringList same{"KENX", "KENXanbv.gif", "KENX"};
    QTest::newRow("the same fetch list") << same << "" << QList<int>{4, 12, 7};
    // KABRxn1r.gif has no entry in the record and starts at 1, while KENXanbv.gif is found there
    // and keeps 12; the count resumed is then 1.
    QTest::newRow("an entry removed, one added")
        << QStringList{"KABRxn1r.gif", "KENXanbv.gif"} << "" << QList<int>{1, 12};
    // Three KENX entries against two in the record: the first two take 4 and 7 in order, and the
    // third, with nothing left to match, starts afresh at 1.
    QTest::newRow("a path twice: taken in order") << QStringList{"KENX", "KENX", "KENX"} << "" << QList<int>{4, 7, 1};
    QTest::newRow("another server") << same << "server" << QList<int>{1, 1, 1};
    QTest::newRow("another port") << same << "port" << QList<int>{1, 1, 1};
    QTest::newRow("another image directory") << same << "directory" << QList<int>{1, 1, 1};
}

void TestResumeRecord::entriesGoOnOnlyWhereNothingChanged()
{
    QFETCH(QStringList, fetchList);
    QFETCH(QString, change);
    QFETCH(QList<int>, sequenceNumbers);
    State state;
    state.settings.Server = change == "server" ? "other.example" : "radar.example";
    state.settings.Port = change == "port" ? 8080 : 80;
    // Selections is filled from index 1 up to EntryCount, so list item i goes to slot i + 1.
    state.EntryCount = qint16(fetchList.size());
    for (int i = 0; i < fetchList.size(); ++i)
        state.Selections[i + 1] = SelectionEntry{fetchList[i], QString(), 1, QString()};
    const QString directory = change == "directory" ? "/mnt/radar/" : "/home/u/radar/";
    const ResumeRecord earlier = lastRun();

    // The current run's record is built by recordOf: a changed server or port reaches the
    // comparison through state.settings, and a changed directory through the argument.
    const int resumed = resumeEntries(earlier, recordOf(state, "/home/u/GLAVEN.CFG", directory), state);
    // resumeEntries returns how many entries went on, which is the count of expected numbers above
    // 1; for {1, 12} that is 1, for {4, 7, 1} it is 2.
    QCOMPARE(resumed, int(std::count_if(sequenceNumbers.begin(), sequenceNumbers.end(), [](int n) { return n > 1; })));
    for (int i = 0; i < fetchList.size(); ++i) {
        const SelectionEntry &entry = state.Selections[i + 1];
        QCOMPARE(int(entry.SequenceNumber), sequenceNumbers[i]);
        if (sequenceNumbers[i] == 1) {
            QCOMPARE(entry.LastModified, QString());
        } else {
            // The sequence numbers in lastRun are distinct, so finding the earlier entry by number
            // checks that its Last-Modified came along with it.
            const auto kept = std::find_if(earlier.entries.begin(), earlier.entries.end(), [&](const ResumeEntry &e) {
                return e.sequenceNumber == sequenceNumbers[i];
            });
            QCOMPARE(entry.LastModified, kept->lastModified);
        }
    }
}

void TestResumeRecord::onlyNumbersARunMakesAreTaken_data()
{
    QTest::addColumn<QByteArray>("number");  // as the record's JSON holds it
    QTest::addColumn<int>("sequenceNumber"); // 1: the entry starts afresh
    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("9") << QByteArray("9") << 9;
    QTest::newRow("10: past the rotation") << QByteArray("10") << 10;
    QTest::newRow("32767: the largest the counter holds") << QByteArray("32767") << 32767;
    // 32767 is the largest qint16 value; one past it is not taken, and the entry starts afresh.
    QTest::newRow("32768") << QByteArray("32768") << 1;
    QTest::newRow("0") << QByteArray("0") << 1;
    QTest::newRow("-5") << QByteArray("-5") << 1;
    QTest::newRow("-32768") << QByteArray("-32768") << 1;
    // Fractions and numbers far outside the counter's range are refused, as are zero and negatives
    // above.
    QTest::newRow("1.5") << QByteArray("1.5") << 1;
    QTest::newRow("1e19") << QByteArray("1e19") << 1;
    QTest::newRow("-1e300") << QByteArray("-1e300") << 1;
    // Only a JSON number counts: a string, even "4", null and true all leave the entry at 1.
    QTest::newRow("a text \"12abc\"") << QByteArray("\"12abc\"") << 1;
    QTest::newRow("a text \"4\"") << QByteArray("\"4\"") << 1;
    QTest::newRow("null") << QByteArray("null") << 1;
    QTest::newRow("true") << QByteArray("true") << 1;
}

// A record that anything may have changed: a number no run makes starts its
// entry afresh, and the other entries still go on.
void TestResumeRecord::onlyNumbersARunMakesAreTaken()
{
    QFETCH(QByteArray, number);
    QFETCH(int, sequenceNumber);
    QTemporaryDir dir;
    const QString path = dir.filePath("record.json");
    // KABR carries a valid 6 in every row, which shows that one unusable number does not stop the
    // other entries from going on.
    QVERIFY(
        writeFile(path, "{\"format\": \"stormtap-fetch resume record 1\", \"config\": \"/home/u/GLAVEN.CFG\", "
                        "\"server\": \"radar.example\", \"port\": 80, \"imageDirectory\": \"/home/u/radar/\", "
                        "\"entries\": [{\"imagePath\": \"KENX\", \"lastModified\": \"Tue, 15 Nov 1994 08:12:31 GMT\", "
                        "\"sequenceNumber\": " +
                            number +
                            "}, {\"imagePath\": \"KABR\", \"lastModified\": "
                            "\"Tue, 15 Nov 1994 08:14:00 GMT\", \"sequenceNumber\": 6}]}"));
    const LoadedResumeRecord loaded = readResumeRecord(path);
    // A bad sequence number must not make the whole record unreadable: the load itself reports no
    // problem.
    QVERIFY2(loaded.problem.isEmpty(), qPrintable(loaded.problem));

    State state;
    state.settings.Server = "radar.example";
    state.settings.Port = 80;
    state.EntryCount = 2;
    state.Selections[1] = SelectionEntry{"KENX", QString(), 1, QString()};
    state.Selections[2] = SelectionEntry{"KABR", QString(), 1, QString()};
    const int resumed = resumeEntries(loaded.record, recordOf(state, "/home/u/GLAVEN.CFG", "/home/u/radar/"), state);
    // A stored 1 is taken as well but leaves SequenceNumber at 1, so whether the entry went on is
    // told from the raw text; for "1", resumed is 2 and the Last-Modified is kept.
    const bool goesOn = sequenceNumber > 1 || number == "1";
    QCOMPARE(resumed, goesOn ? 2 : 1);
    QCOMPARE(int(state.Selections[1].SequenceNumber), sequenceNumber);
    QCOMPARE(state.Selections[1].LastModified, goesOn ? QString("Tue, 15 Nov 1994 08:12:31 GMT") : QString());
    QCOMPARE(int(state.Selections[2].SequenceNumber), 6);
}

void TestResumeRecord::aLinkInTheRecordsPlaceIsReplaced_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("a link to a file of the user's") << false;
    QTest::newRow("a dangling link") << true;
}

// The record is written as a file of its own where the link was; what the link
// pointed at stays as it was, and a missing target is not made.
void TestResumeRecord::aLinkInTheRecordsPlaceIsReplaced()
{
    QFETCH(bool, dangling);
    QTemporaryDir dir;
    const QString target = dir.filePath("notes.txt");
    if (!dangling)
        QVERIFY(writeFile(target, "my notes"));
    // The record's place in a subdirectory is taken by a symbolic link, pointing either at a
    // user's file or at a path that does not exist.
    const QString path = dir.filePath("state/fetch-record.json");
    QVERIFY(QDir().mkpath(dir.filePath("state")));
    QVERIFY(QFile::link(target, path));

    // An empty string from writeResumeRecord means the write succeeded; otherwise it holds the
    // error text.
    QCOMPARE(writeResumeRecord(path, lastRun()), QString());
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(QFileInfo(path).isFile());
    if (dangling)
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(readFile(target), QByteArray("my notes"));
    const LoadedResumeRecord loaded = readResumeRecord(path);
    QVERIFY2(loaded.problem.isEmpty(), qPrintable(loaded.problem));
    QCOMPARE(loaded.record.entries.size(), lastRun().entries.size());
}

void TestResumeRecord::readsBackAsWritten_data()
{
    QTest::addColumn<QString>("text"); // in every string of the record
    QTest::addColumn<int>("entries");
    QTest::newRow("plain") << "KENX" << 3;
    QTest::newRow("quotes and backslashes") << "C:\\radar\\\"new\" \\\"" << 2;
    QTest::newRow("control characters") << QString("a\tb\nc\rd") + QChar(1) + QChar(0x1f) + QChar(0x7f) << 2;
    QTest::newRow("beyond ASCII") << QString::fromUtf8("Zürich \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8c\xa7") << 1;
    QTest::newRow("no entries") << "KENX" << 0;
}

// Whatever a path, a server field or a Last-Modified value holds, the record
// gives it back unchanged.
void TestResumeRecord::readsBackAsWritten()
{
    QFETCH(QString, text);
    QFETCH(int, entries);
    // Every string field is built from the row's text, so each row checks the encoding of the
    // config path, server, directory, image paths and Last-Modified values at once.
    ResumeRecord written{text + "/GLAVEN.CFG", text, 8080, text + "/radar/", {}};
    for (int i = 0; i < entries; ++i)
        written.entries.push_back(ResumeEntry{text + QString::number(i), text, qint16(i + 1)});
    QTemporaryDir dir;
    const QString path = dir.filePath("record.json");
    QCOMPARE(writeResumeRecord(path, written), QString());

    const LoadedResumeRecord loaded = readResumeRecord(path);
    QVERIFY2(loaded.problem.isEmpty(), qPrintable(loaded.problem));
    QCOMPARE(loaded.record.configPath, written.configPath);
    QCOMPARE(loaded.record.server, written.server);
    QCOMPARE(loaded.record.port, written.port);
    QCOMPARE(loaded.record.imageDirectory, written.imageDirectory);
    QCOMPARE(int(loaded.record.entries.size()), entries);
    for (int i = 0; i < entries; ++i) {
        QCOMPARE(loaded.record.entries[i].imagePath, written.entries[i].imagePath);
        QCOMPARE(loaded.record.entries[i].lastModified, written.entries[i].lastModified);
        QCOMPARE(loaded.record.entries[i].sequenceNumber, written.entries[i].sequenceNumber);
    }
}

// Each save costs the disk two syncs: a record the same as the one this run
// last saved is not saved again; after a failed save the next is made in full.
void TestResumeRecord::savedOnlyWhenItSaysSomethingNew()
{
    QTemporaryDir dir;
    // Pointing XDG_STATE_HOME at the temporary directory puts the record written by the keeper
    // there, where the test can look for it.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path()));
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    SystemClock clock;
    // The log writes into in-memory buffers; err is read at the end to count the failure message.
    FetchLog log(out, err, clock);
    State state;
    state.settings.Server = "radar.example";
    state.settings.Port = 80;
    state.EntryCount = 1;
    state.Selections[1] = SelectionEntry{"KENX", QString(), 1, QString()};
    ResumeKeeper keeper(log);
    // resume comes before any saving, with no record on disk yet, so the one entry starts afresh.
    keeper.resume(state, dir.filePath("GLAVEN.CFG"), "/home/u/radar/");
    const QString path = resumeRecordPath(dir.filePath("GLAVEN.CFG"));

    // saving gives an empty function when there is nothing new to save, and otherwise one that
    // writes the record and returns its error text, which is then handed to saved.
    std::function<QString()> save = keeper.saving(state);
    QVERIFY(save); // the first is always saved
    keeper.saved(save());
    QVERIFY(QFileInfo::exists(path));
    // Right after a successful save nothing has changed, so nothing is offered.
    QVERIFY(!keeper.saving(state));

    state.Selections[1].LastModified = "Tue, 15 Nov 1994 08:12:31 GMT";
    save = keeper.saving(state);
    QVERIFY(save);
    // A failed save is reported through saved without calling save(); the record is then not taken
    // as written, so the next saving call offers it again.
    keeper.saved(QStringLiteral("Cannot save it."));
    save = keeper.saving(state);
    QVERIFY(save);
    keeper.saved(save());
    // The second save wrote the new Last-Modified, read back from disk.
    QCOMPARE(readResumeRecord(path).record.entries.front().lastModified, state.Selections[1].LastModified);
    QVERIFY(!keeper.saving(state));
    // The failure text reaches the error log exactly once.
    QCOMPARE(err.data().count("Cannot save it."), 1);
}

QTEST_GUILESS_MAIN(TestResumeRecord)
#include "test_resume_record.moc"
