/*
 * Runs the retrieval cycle end to end against a local test radar server and checks what each run
 * leaves behind. Each test builds a Rig, sets the server's misbehaviour through control requests,
 * runs the cycle on a fake clock, then compares the per-entry outcomes, the lines and displays the
 * recording display saw, the files in a temporary image directory, each entry's LastModified and
 * SequenceNumber, and the server's request log. init resets the server before every test, so
 * neither misbehaviour nor the request log carries over. Hooks on the rig, clock and display let a
 * test act mid-run, such as stopping the cycle.
 */
#include "FakeClock.h"
#include "OneRoundSettings.h"
#include "RadarServer.h"
#include "RecordingDisplay.h"
#include "RunToEnd.h"
#include "SmallFileSystem.h"
#include "SystemText.h"
#include "TestFiles.h"
#include "retrieval/RetrievalCycle.h"
#include "retrieval/RetrievalWords.h"
#include "store/SequentialRotation.h"

#include <QDir>
#include <QTcpServer>
#include <QtTest>

using namespace stormtap;

// Registers the enum with Qt's meta-type system, which QTest::addColumn and QFETCH need for the
// kind columns in the data tables below.
Q_DECLARE_METATYPE(FetchOutcome::Kind)

namespace {

// One retrieval with its own state, clock, screen and image directory; the
// "GLAVEN.CFG" it loads at the start of a run is `file` and `paths`.
struct Rig {
    // The settings start as one round against the given local port, storing into the rig's
    // temporary directory; tests change `file` before run, and load copies it into the state
    // afresh at the start of each run.
    explicit Rig(quint16 port) : file(oneRoundSettings("127.0.0.1", port, images.path()))
    {
        // The cycle is already constructed when this body runs, because all members are built
        // before it.
        display.listenTo(cycle);
        // Outcomes are kept in the order the entries ended, so across rounds the list grows: with
        // three entries, round 2's outcomes are at indexes 3 to 5. afterFetch runs after the
        // append, so a hook already sees its own outcome in the list.
        display.onEntryEnded = [this](qint16 current, const FetchOutcome &outcome) {
            outcomes << qMakePair(current, outcome);
            if (afterFetch)
                afterFetch(current, outcome);
        };
    }

    // Called by the cycle through the callback given at its construction, once for each run;
    // beforeLoad gets its turn before the settings are copied.
    void load()
    {
        if (beforeLoad)
            beforeLoad();
        // A full copy each time, so anything a run changed in the state's settings is overwritten
        // by the next run.
        state.settings = file;
        state.EntryCount = qint16(paths.size());
        // Entries are numbered from 1: path i goes to entry i + 1 with sequence number startWith
        // and the name "Site " plus the path, which the "Getting Site KENX" line shows. Refilling
        // here is why a second run starts with fresh entries.
        for (int i = 0; i < paths.size(); ++i)
            state.Selections[i + 1] = SelectionEntry{paths[i], QString(), startWith, "Site " + paths[i]};
    }

    void run() { runToEnd(cycle); }

    // Without QDir::Hidden, dot-named files such as pending or temporary pictures are left out,
    // and the list is sorted by name; tests that must see hidden files ask for them themselves.
    QStringList files() const { return QDir(images.path()).entryList(QDir::Files, QDir::Name); }
    QByteArray read(const QString &name) const { return readFile(images.filePath(name)); }
    // The kinds in the order the entries ended, over all rounds.
    QList<FetchOutcome::Kind> kinds() const
    {
        QList<FetchOutcome::Kind> result;
        for (const auto &o : outcomes)
            result << o.second.kind;
        return result;
    }
    // True when every reported progress value lies from 0 to 100, and also when none was reported.
    bool progressInRange() const
    {
        return std::all_of(display.progress.begin(), display.progress.end(), [](int p) { return p >= 0 && p <= 100; });
    }
    // Takes the 1-based entry number and returns a reference into the state, so a test reads the
    // entry as the cycle left it.
    SelectionEntry &entry(int i) { return state.Selections[i]; }

    QTemporaryDir images; // before `file`, which names it
    Settings file;
    QStringList paths;
    qint16 startWith = 1;
    State state;
    FakeClock clock;
    RecordingDisplay display;
    // Built after state and clock, which it is given; the callback reloads the settings and
    // entries on each run.
    RetrievalCycle cycle{state, clock, [this] { load(); }};
    QList<QPair<qint16, FetchOutcome>> outcomes;
    // Called after each entry ends, with the entry number and its outcome; tests use it to change
    // the server or the disk between fetches.
    std::function<void(qint16, const FetchOutcome &)> afterFetch;
    std::function<void()> beforeLoad;
};

// For example at(base, 3) is the display form of the time three minutes after base, as the
// expected last and next check times are written.
QString at(const QDateTime &base, int minutes) { return displayDateTime(base.addSecs(minutes * 60)); }

} // namespace

class TestRetrieval : public QObject {
    Q_OBJECT
private slots:
    // Starts the test server once for all tests; its port goes into each rig's settings.
    void initTestCase() { QVERIFY(m_server.start()); }
    // Every test begins with no misbehaviour configured and an empty request log.
    void init() { QCOMPARE(m_server.control("reset"), QByteArray("ok\n")); }

    void fullDownloadStoresEveryImage();
    void notModifiedRepeatsAndLinesAreReplaced();
    void rejectedPasswordEndsTheRound();
    void anotherServerAskingForAPasswordFailsOnlyItsEntry();
    void failuresKeepTheEntry_data();
    void failuresKeepTheEntry();
    void deadlineStopsTheTransfer_data();
    void deadlineStopsTheTransfer();
    void bodiesAreJudged_data();
    void bodiesAreJudged();
    void timeStampNamesAndTheirAbandon();
    void fileErrorsNameTheFile_data();
    void fileErrorsNameTheFile();
    void sequentialNamesRotate_data();
    void sequentialNamesRotate();
    void stopDuringTheAlertPause();
    void tidiesTheImageFolderDuringALongRun();
    void stopDuringTheAlertPauseKeepsTheOlderFiles();
    void fullDiskStoresNothingAndRecordsNothing_data();
    void fullDiskStoresNothingAndRecordsNothing();
    void stopWhileWaitingForTheNextRound();
    void stopEndsTheFetchWhereItIs_data();
    void stopEndsTheFetchWhereItIs();
    void roundDisplays_data();
    void roundDisplays();
    void loopCountBelowOneRunsUntilStop();
    void secondRunStartsAfresh();
    void sideBySideRoundHasItsOwnDeadline_data();
    void sideBySideRoundHasItsOwnDeadline();

private:
    // The Last-Modified value the server currently sends, read from its statistics.
    QString lastModified() { return m_server.stats().value("lastModified").toString(); }
    RadarServer m_server;
};

void TestRetrieval::fullDownloadStoresEveryImage()
{
    Rig rig(m_server.port);
    // The stored name is the shown prefix plus the sequence number and ".gif": "KENXanbv.gif"
    // becomes "KENXanb1.gif", "KABRxn1r.gif" becomes "KABRxn11.gif".
    rig.paths = {"KENX", "KENXanbv.gif", "KABRxn1r.gif"};
    rig.run();
    const QString lm = lastModified();

    QCOMPARE(rig.kinds(),
             (QList<FetchOutcome::Kind>{FetchOutcome::Stored, FetchOutcome::Stored, FetchOutcome::Stored}));
    // Sorted by name, so the KABR file comes first.
    QCOMPARE(rig.files(), (QStringList{"KABRxn11.gif", "KENX1.gif", "KENXanb1.gif"}));
    QCOMPARE(rig.read("KENX1.gif"), m_server.image("KENX"));
    QCOMPARE(rig.read("KENXanb1.gif"), m_server.image("KENXanbv.gif"));
    QCOMPARE(rig.read("KABRxn11.gif"), m_server.image("KABRxn1r.gif"));
    QCOMPARE(rig.display.lines, (QStringList{"KENX ... " + lm + " -  #1", "KENXanb ... " + lm + " -  #1",
                                             "KABRxn1 ... " + lm + " -  #1"}));
    // Storing moves each entry's sequence number from 1 to 2 and records the reply's Last-Modified
    // on the entry.
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(rig.entry(i).LastModified, lm);
        QCOMPARE(rig.entry(i).SequenceNumber, qint16(2));
    }
    const QJsonArray log = m_server.requests();
    QCOMPARE(log.size(), 3);
    for (const auto &request : log) {
        QVERIFY(request.toObject().value("If-Modified-Since").isNull()); // a full download
        QCOMPARE(request.toObject().value("Authorization").toString(), "Basic " + QByteArray("demo:secret").toBase64());
        QCOMPARE(request.toObject().value("connection"), log[0].toObject().value("connection")); // one per round
    }
    // One round of one: a single last check at the clock's base, no next check, one hiding at the
    // finish and one new-picture alert per stored image.
    QCOMPARE(rig.display.roundsOf, QString("1"));
    QCOMPARE(rig.display.rounds, QStringList{"1"});
    QCOMPARE(rig.display.lastChecks, QStringList{displayDateTime(rig.clock.base)});
    QCOMPARE(rig.display.nextChecks, QStringList{QString()});
    QCOMPARE(rig.display.hidden, 1);
    QCOMPARE(rig.display.alerts, 3);
    QVERIFY(!rig.display.downloading);
    QVERIFY(rig.progressInRange());
    QCOMPARE(rig.display.progress.last(), 0);
    // 1 s before and 3 s after each image, then the 2-second finish.
    QVERIFY2(rig.clock.elapsed() >= 14000 && rig.clock.elapsed() < 14100, QByteArray::number(rig.clock.elapsed()));
    // 3 × (1 s + 3 s) + 2 s gives the 14 s that the window above expects on the fake clock.
    QVERIFY(!rig.cycle.isRunning());
}

void TestRetrieval::notModifiedRepeatsAndLinesAreReplaced()
{
    Rig rig(m_server.port);
    rig.paths = {"KENX", "KENXanbv.gif", "KABRxn1r.gif"};
    rig.file.LoopCount = 2;
    // After round 1's third fetch, the server is set to answer the next KABRxn1r.gif request with
    // 500, so only round 2's third fetch fails.
    rig.afterFetch = [&](qint16 current, const FetchOutcome &) {
        if (rig.state.RoundNumber == 1 && current == 3)
            m_server.control("misbehave?path=KABRxn1r.gif&mode=status&code=500&count=1");
    };
    rig.run();
    const QString lm = lastModified();

    // Skips round 1's three Stored outcomes; the first two entries are answered "not modified"
    // because their Last-Modified goes back in the request.
    QCOMPARE(rig.kinds().mid(3), (QList<FetchOutcome::Kind>{FetchOutcome::NotModified, FetchOutcome::NotModified,
                                                            FetchOutcome::HttpStatus}));
    // Three lines after two rounds: each entry's line in round 2 replaced its round 1 line, and a
    // repeat shows only the last 12 characters of the Last-Modified.
    QCOMPARE(rig.display.lines, (QStringList{"KENX -- Repeat " + lm.right(12) + " #1",
                                             "KENXanb -- Repeat " + lm.right(12) + " #1", "KABRxn1 -- Failed 500"}));
    QCOMPARE(rig.files().size(), 3);
    // Neither the repeats nor the 500 moved the sequence numbers or dropped the stored
    // Last-Modified.
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(rig.entry(i).SequenceNumber, qint16(2));
        QCOMPARE(rig.entry(i).LastModified, lm);
    }
    const QJsonArray log = m_server.requests();
    QCOMPARE(log.size(), 6);
    // Request 3 is round 2's first request, for entry 1.
    QCOMPARE(log[3].toObject().value("If-Modified-Since").toString(), lm); // sent back byte for byte
    // The second round's checks fall 3 minutes after the first, and the last round shows no next
    // check.
    QCOMPARE(rig.display.lastChecks, (QStringList{at(rig.clock.base, 0), at(rig.clock.base, 3)}));
    QCOMPARE(rig.display.nextChecks, (QStringList{at(rig.clock.base, 3), QString()}));
}

void TestRetrieval::rejectedPasswordEndsTheRound()
{
    Rig rig(m_server.port);
    rig.paths = {"KENX", "KENXanbv.gif", "KABRxn1r.gif"};
    rig.file.LoopCount = 2;
    // Only the first request for the second entry gets the 401; later requests are answered
    // normally.
    QCOMPARE(m_server.control("misbehave?path=KENXanbv.gif&mode=status&code=401&count=1"), QByteArray("ok\n"));
    QStringList linesAfter401;
    qint64 elapsedAt401 = 0;
    // Takes a snapshot at the moment of the 401, before the run goes on to round 2 and changes the
    // lines and the clock.
    rig.afterFetch = [&](qint16 current, const FetchOutcome &outcome) {
        if (outcome.status == 401) {
            linesAfter401 = rig.display.lines;
            elapsedAt401 = rig.clock.elapsed();
            // The rejected entry keeps no Last-Modified, so round 2 asks for its picture in full.
            QCOMPARE(rig.entry(current).LastModified, QString());
        }
    };
    rig.run();

    // Round 1 ends at the 401 without entry 3; round 2 repeats entry 1, stores entry 2 in full,
    // and fetches entry 3 for the first time.
    QCOMPARE(rig.kinds(),
             (QList<FetchOutcome::Kind>{FetchOutcome::Stored, FetchOutcome::HttpStatus, FetchOutcome::NotModified,
                                        FetchOutcome::Stored, FetchOutcome::Stored}));
    QCOMPARE(rig.display.accessDenials, 1);
    QCOMPARE(linesAfter401.size(), 2); // entry 3 was not fetched in round 1
    QCOMPARE(linesAfter401[1], QString("KENXanb -- Failed 401"));
    // Entry 1's 1 s pause and 3 s wait, then entry 2's 1 s pause: 1001 + 3001 + 1001 ms, with
    // nothing spent on the reply deadline.
    QCOMPARE(elapsedAt401, 1001 + 3001 + 1001); // no waiting out the reply deadline
    // All three pictures are there in the end, each stored once.
    QCOMPARE(rig.files(), (QStringList{"KABRxn11.gif", "KENX1.gif", "KENXanb1.gif"}));
}

// The WWW Server's password goes to no other server: a 401 from one that was
// sent none is that entry's failure, and the round goes on.
void TestRetrieval::anotherServerAskingForAPasswordFailsOnlyItsEntry()
{
    RadarServer other;
    QVERIFY(other.start());
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(other.port);
    Rig rig(m_server.port);
    // The second entry is a full address on the other server, so its request goes there instead of
    // to the configured server.
    rig.paths = {"KENX", origin + "/graphics/nexrad/KFFCanbv.gif", "KABRxn1r.gif"};
    rig.run();

    QCOMPARE(rig.kinds(),
             (QList<FetchOutcome::Kind>{FetchOutcome::Stored, FetchOutcome::PasswordNeeded, FetchOutcome::Stored}));
    // A password request from another server is not counted as an access denial, which would end
    // the round.
    QCOMPARE(rig.display.accessDenials, 0);
    QCOMPARE(rig.display.lines.value(1), "KFFCanb -- Failed password needed: " + origin +
                                             " asks for one; the WWW Server's user name and password go only to "
                                             "the WWW Server");
    QCOMPARE(rig.files(), (QStringList{"KABRxn11.gif", "KENX1.gif"}));
    const QJsonArray asked = other.requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].toObject().value("status").toInt(), 401);
    // The other server's one request was answered 401 and carried no Authorization header.
    QVERIFY(asked[0].toObject().value("Authorization").isNull());
}

void TestRetrieval::failuresKeepTheEntry_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("line");
    QTest::addColumn<FetchOutcome::Kind>("kind");

    // Short names for the kinds repeated in the rows below.
    const FetchOutcome::Kind status = FetchOutcome::HttpStatus, network = FetchOutcome::Network,
                             unsafe = FetchOutcome::UnsafePath;
    // Rows give the path fetched first, its misbehaviour (empty for none), whether the port is
    // closed, the expected first line, where "%port" stands for the port used, and the expected
    // kind.
    QTest::newRow("404") << "KZZZ"
                         << "" << false << "KZZZ -- Failed 404" << status;
    QTest::newRow("500") << "KENX"
                         << "mode=status&code=500" << false << "KENX -- Failed 500" << status;
    QTest::newRow("dropped connection") << "KENX"
                                        << "mode=drop&at=request" << false << "KENX -- Failed closed" << network;
    QTest::newRow("dropped in the body") << "KENX"
                                         << "mode=drop&at=body" << false << "KENX -- Failed closed" << network;
    QTest::newRow("over 64 MiB") << "KENX"
                                 << "mode=huge" << false << "KENX -- Failed too large" << FetchOutcome::TooLarge;
    QTest::newRow("refused") << "KENX"
                             << "" << true << "KENX -- Failed refused 127.0.0.1:%port" // where it knocked
                             << network;
    // Unsafe paths are refused before any request.
    QTest::newRow("dot dot at the start") << "../KENX"
                                          << "" << false << "../KENX -- Failed unsafe image path" << unsafe;
    QTest::newRow("dot dot after the prefix") << "KENXxyz/../../../../etc/passwd"
                                              << "" << false << "KENXxyz -- Failed unsafe image path" << unsafe;
    QTest::newRow("encoded dot dot") << "KENXxyz/%2e%2e/%2E%2E/etc/passwd"
                                     << "" << false << "KENXxyz -- Failed unsafe image path" << unsafe;
    QTest::newRow("path separator in the prefix") << "ab/KENX"
                                                  << "" << false << "ab/KENX -- Failed unsafe file name" << unsafe;
}

// Each row fetches its path first and KFFC second, so the checks see both how the first entry
// failed and that the round went on.
void TestRetrieval::failuresKeepTheEntry()
{
    QFETCH(QString, path);
    QFETCH(QString, misbehaviour);
    QFETCH(bool, closedPort);
    QFETCH(QString, line);
    QFETCH(FetchOutcome::Kind, kind);
    // Rows with no misbehaviour leave the server answering normally.
    if (!misbehaviour.isEmpty())
        QCOMPARE(m_server.control("misbehave?path=" + path + "&" + misbehaviour), QByteArray("ok\n"));
    Rig rig(m_server.port);
    // The listening server only reserves a free port: it is destroyed at the closing brace, so
    // both entries knock on a port nobody listens on.
    if (closedPort) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        rig.file.Port = closed.serverPort();
    }
    rig.paths = {path, "KFFC"};
    // The directory that holds the temporary image directory; its KENX files are listed before the
    // run to show afterwards that none were added beside it.
    const QDir outside(rig.images.path() + "/..");
    const QStringList outsideBefore = outside.entryList({"KENX*"});
    rig.run();

    QCOMPARE(rig.outcomes[0].second.kind, kind);
    QCOMPARE(rig.display.lines[0], QString(line).replace("%port", QString::number(rig.file.Port)));
    // The failed entry keeps no Last-Modified and sequence number 1, just as it was loaded.
    QCOMPARE(rig.entry(1).LastModified, QString());
    QCOMPARE(rig.entry(1).SequenceNumber, qint16(1));
    // The round goes on with the next entry.
    QCOMPARE(rig.files(), closedPort ? QStringList() : QStringList{"KFFC1.gif"});
    // With a closed port KFFC fails too, so no picture and no new-picture alert.
    QCOMPARE(rig.display.newImageAlerts, closedPort ? 0 : 1);
    // The rows whose path holds a slash are the unsafe ones, so only KFFC's request reaches the
    // server.
    if (path.contains("/"))
        QCOMPARE(m_server.requests().size(), 1);           // not even asked for
    QCOMPARE(outside.entryList({"KENX*"}), outsideBefore); // nothing written beside the image directory
}

void TestRetrieval::deadlineStopsTheTransfer_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<bool>("afterFirstChunk");
    // The server holds back its answer for 30 s; the trickling row sends the body in 10 chunks
    // over 3 s.
    QTest::newRow("no answer") << "mode=delay&ms=30000" << false;
    QTest::newRow("trickling body") << "mode=trickle&ms=3000&chunks=10" << true;
}

void TestRetrieval::deadlineStopsTheTransfer()
{
    QFETCH(QString, misbehaviour);
    QFETCH(bool, afterFirstChunk);
    QCOMPARE(m_server.control("misbehave?path=KENX&" + misbehaviour), QByteArray("ok\n"));
    Rig rig(m_server.port);
    rig.paths = {"KENX", "KFFC"};
    // In the row with no answer the clock jumps reply waits; in the trickling row the first chunk
    // arrives and the deadline is passed from the progress hook instead.
    rig.clock.jumpReplyWaits = !afterFirstChunk;
    bool jumped = false;
    // On the first progress above 0, the clock is moved 61 s forward at once, past the fetch's
    // deadline while the body is still coming.
    rig.display.onProgress = [&](int percent) {
        if (afterFirstChunk && !jumped && percent > 0) {
            jumped = true;
            rig.clock.advance(61000);
        }
    };
    // Clears the jump after the first fetch, so KFFC's reply is waited for normally.
    rig.afterFetch = [&](qint16, const FetchOutcome &) { rig.clock.jumpReplyWaits = false; };
    rig.run();

    QCOMPARE(rig.kinds(), (QList<FetchOutcome::Kind>{FetchOutcome::TimedOut, FetchOutcome::Stored}));
    QCOMPARE(rig.display.lines[0], QString("KENX -- Failed timed out"));
    // A timed-out fetch leaves the entry as it was loaded.
    QCOMPARE(rig.entry(1).LastModified, QString());
    QCOMPARE(rig.entry(1).SequenceNumber, qint16(1));
    // Nothing of the stopped transfer reached the second entry's image.
    QCOMPARE(rig.files(), QStringList{"KFFC1.gif"});
    QCOMPARE(rig.read("KFFC1.gif"), m_server.image("KFFC"));
    QVERIFY(rig.progressInRange());
}

void TestRetrieval::bodiesAreJudged_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<FetchOutcome::Kind>("kind");
    QTest::addColumn<QString>("line");  // "LM" stands for the reply's Last-Modified
    QTest::addColumn<int>("size");      // of the stored file; -1 the picture, 0 none
    QTest::addColumn<bool>("timeKept"); // the entry takes the reply's Last-Modified (only when stored)

    const FetchOutcome::Kind stored = FetchOutcome::Stored;
    // 1000 bytes is refused as too short and 1001 is stored: only a body longer than 1000 bytes
    // counts.
    QTest::newRow("exactly 1000 bytes") << "mode=size1000" << FetchOutcome::TooShort
                                        << "KENX -- Failed too short (1000 bytes)" << 0 << false;
    QTest::newRow("1001 bytes") << "mode=size1001" << stored << "KENX ... LM -  #1" << 1001 << true;
    // 64 bytes come before the GIF87 signature; the stored file still begins with GIF87 and
    // matches the server's picture.
    QTest::newRow("bytes before GIF87") << "mode=prefix&bytes=64" << stored << "KENX ... LM -  #1" << -1 << true;
    QTest::newRow("no Content-Length") << "mode=nocontentlength" << stored << "KENX ... LM -  #1" << -1 << true;
    QTest::newRow("GIF89a") << "mode=gif89a" << FetchOutcome::NotAnImage
                            << "KENX -- Failed not a GIF87 picture (a GIF89a picture: the setting \"Accept GIF89a and "
                               "PNG\" stores it)"
                            << 0 << false;
    QTest::newRow("HTML page with status 200") << "mode=nongif&bytes=5000" << FetchOutcome::NotAPicture
                                               << "KENX -- Failed not a picture: text/html" << 0 << false;
    QTest::newRow("compressed") << "mode=gzip" << FetchOutcome::Compressed << "KENX -- Failed compressed reply" << 0
                                << false;
    // The connection closes after 1500 bytes with no Content-Length, before the picture is whole.
    QTest::newRow("closed early without Content-Length")
        << "mode=nocontentlength&bytes=1500" << FetchOutcome::Incomplete << "KENX -- Failed incomplete picture" << 0
        << false;
    // The Content-Length is 1200, fewer bytes than the picture holds.
    QTest::newRow("Content-Length shorter than the picture")
        << "mode=cut&bytes=1200" << FetchOutcome::Incomplete << "KENX -- Failed incomplete picture" << 0 << false;
    QTest::newRow("endless chunked body")
        << "mode=chunked" << FetchOutcome::TooLarge << "KENX -- Failed too large" << 0 << false;
}

// Every reply ends in a status line that says what became of it.
void TestRetrieval::bodiesAreJudged()
{
    QFETCH(QString, misbehaviour);
    QFETCH(FetchOutcome::Kind, kind);
    QFETCH(QString, line);
    QFETCH(int, size);
    QFETCH(bool, timeKept);
    QCOMPARE(m_server.control("misbehave?path=KENX&" + misbehaviour), QByteArray("ok\n"));
    Rig rig(m_server.port);
    rig.paths = {"KENX"};
    // The check runs inside the hook, that is before the cycle goes on.
    rig.afterFetch = [&](qint16, const FetchOutcome &) {
        // A fetch that ended while the body still came has let go of its
        // connection before the next one starts.
        const int connection = m_server.requests()[0].toObject().value("connection").toInt();
        // Only the endless chunked row is checked, since that is the only reply cut off while its
        // body still came.
        if (misbehaviour == "mode=chunked")
            QTRY_VERIFY(!m_server.stats().value("open").toArray().contains(connection));
    };
    rig.run();

    // One entry and one round, so exactly one outcome and one line.
    QCOMPARE(rig.kinds(), QList<FetchOutcome::Kind>{kind});
    const QString lm = lastModified();
    QCOMPARE(rig.display.lines, QStringList{QString(line).replace("LM", lm)});
    QCOMPARE(rig.entry(1).LastModified, timeKept ? lm : QString());
    // Only a stored picture moves the sequence number from 1 to 2.
    QCOMPARE(rig.entry(1).SequenceNumber, qint16(size == 0 ? 1 : 2));
    if (size == 0) {
        QVERIFY(rig.files().isEmpty());
    } else {
        const QByteArray stored = rig.read("KENX1.gif");
        QVERIFY(stored.startsWith("GIF87"));
        // Size -1 rows store the server's whole picture; positive sizes give the exact file
        // length, such as 1001.
        QCOMPARE(stored.size(), size > 0 ? size : m_server.image("KENX").size());
    }
    QVERIFY(rig.progressInRange());
    QCOMPARE(rig.display.progress.last(), 0);
}

void TestRetrieval::timeStampNamesAndTheirAbandon()
{
    QCOMPARE(m_server.control("misbehave?path=KFFC&mode=nolastmodified"), QByteArray("ok\n"));
    Rig rig(m_server.port);
    // Naming mode 0 names the file by the hour and minute of its Last-Modified instead of a
    // sequence number.
    rig.file.NamingMode = 0;
    rig.paths = {"KENXanbv.gif", "KFFC"}; // the second reply has no Last-Modified
    rig.run();
    const QString lm = lastModified();
    // Two characters before and two after the first colon: if the header's time reads 07:28:00,
    // hhmm is "0728" and the file "KENXanb_0728.gif".
    const QString hhmm = lm.mid(lm.indexOf(':') - 2, 2) + lm.mid(lm.indexOf(':') + 1, 2);

    QCOMPARE(rig.kinds(), (QList<FetchOutcome::Kind>{FetchOutcome::Stored, FetchOutcome::NoTimeInLastModified}));
    QCOMPARE(rig.files(), QStringList{"KENXanb_" + hhmm + ".gif"});
    // The entry's sequence number advances although the file name carries no number.
    QCOMPARE(rig.entry(1).SequenceNumber, qint16(2)); // still advances
    // The first reply's Last-Modified did not leak into the second.
    QCOMPARE(rig.display.lines[1], QString("KFFC -- Failed no time in Last-Modified"));
    // A failed entry keeps its sequence number of 1.
    QCOMPARE(rig.entry(2).SequenceNumber, qint16(1));
}

void TestRetrieval::fileErrorsNameTheFile_data()
{
    QTest::addColumn<QString>("directory"); // under the image directory; created when it ends in "/"
    QTest::addColumn<QString>("line");
    // The appended directory is never made, so the writer's system reason for a missing directory
    // follows the file name.
    QTest::newRow("image directory missing") << "missing/"
                                             << "KENX -- Failed cannot write KENX1.gif: " + systemReason(ENOENT);
    // A folder takes the file's name; the reason differs between systems, so only the start of the
    // line is fixed here.
    QTest::newRow("a folder in the file's place") << "KENX1.gif/"
                                                  << "KENX -- Failed cannot write KENX1.gif: ";
}

void TestRetrieval::fileErrorsNameTheFile()
{
    QFETCH(QString, directory);
    QFETCH(QString, line);
    Rig rig(m_server.port);
    rig.paths = {"KENX", "KFFC"};
    // The missing directory goes into the settings; any other row creates its folder inside the
    // image directory.
    if (directory == "missing/")
        rig.file.ImageDirectory += directory;
    else
        QVERIFY(QDir(rig.images.path()).mkdir(directory));
    rig.run();

    QCOMPARE(rig.kinds().first(), FetchOutcome::WriteFailed);
    QVERIFY2(rig.display.lines[0].startsWith(line), qPrintable(rig.display.lines[0]));
    // Some reason text always follows the file name.
    QVERIFY(rig.display.lines[0].size() > QString("KENX -- Failed cannot write KENX1.gif: ").size());
    // Progress returns to 0 after a failed write as after a success.
    QCOMPARE(rig.display.progress.last(), 0);
}

void TestRetrieval::sequentialNamesRotate_data()
{
    QTest::addColumn<int>("startWith");
    QTest::addColumn<int>("firstOld"); // existing files firstOld..9; 0 none
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("newest");

    // Rows give the start number, the first old file already present, 1 to 9 (0 for none), the
    // files expected after the run and the name of the new picture.
    QTest::newRow("start 0") << 0 << 0 << QStringList{"KENX0.gif"} << "KENX0.gif";
    // Starting at 10 with files 1 to 9: file 1 goes, each file moves down one, and the new picture
    // becomes KENX9.gif.
    QTest::newRow("files 1 to 9") << 10 << 1
                                  << QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif", "KENX4.gif", "KENX5.gif",
                                                 "KENX6.gif", "KENX7.gif", "KENX8.gif", "KENX9.gif"}
                                  << "KENX9.gif";
    QTest::newRow("highest number stays at 9")
        << 32767 << 1 << QStringList{"KENX1.gif", "KENX2.gif", "KENX3.gif", "KENX4.gif", "KENX5.gif",
                                     "KENX6.gif", "KENX7.gif", "KENX8.gif", "KENX9.gif"}
        << "KENX9.gif";
    // Old files 6 to 9 move down to 5 to 8, and the new picture again goes to 9.
    QTest::newRow("files 6 to 9") << 10 << 6
                                  << QStringList{"KENX5.gif", "KENX6.gif", "KENX7.gif", "KENX8.gif", "KENX9.gif"}
                                  << "KENX9.gif";
}

void TestRetrieval::sequentialNamesRotate()
{
    QFETCH(int, startWith);
    QFETCH(int, firstOld);
    QFETCH(QStringList, files);
    QFETCH(QString, newest);
    Rig rig(m_server.port);
    rig.paths = {"KENX"};
    rig.startWith = qint16(startWith);
    // Each old file holds its own number, so a moved file shows where it came from; firstOld 0
    // writes none.
    for (int i = firstOld; firstOld > 0 && i <= 9; ++i) {
        QFile old(rig.images.filePath(QString("KENX%1.gif").arg(i)));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray::number(i));
    }
    rig.run();

    QCOMPARE(rig.files(), files);
    QCOMPARE(rig.read(newest), m_server.image("KENX"));
    // The file that was number 9 now sits at 8.
    if (firstOld > 0)
        QCOMPARE(rig.read("KENX8.gif"), QByteArray("9"));
    // The line carries the sequence number the picture was stored under, the start number itself.
    QCOMPARE(rig.display.lines[0].endsWith(" -  #" + QString::number(startWith)), true);
    // The start number plus one, held at 32767: 0 becomes 1, 10 becomes 11, 32767 stays 32767.
    QCOMPARE(int(rig.entry(1).SequenceNumber), qMin(startWith + 1, 32767)); // never wraps to negative
}

// What another process killed mid-store leaves while a run goes on: a rotation
// of one of the run's entries is finished before the next round, though the
// entry has no new picture then; a dead writer's file and a rotation of a
// prefix the run does not fetch are tidied within the hour.
void TestRetrieval::tidiesTheImageFolderDuringALongRun()
{
    Rig rig(m_server.port);
    rig.paths = {"KENX"};
    rig.file.LoopCount = 4;
    // With 25-minute rounds, round 4 starts 3 × 25 = 75 minutes after the first.
    rig.file.RefreshMinutes = 25; // the fourth round begins 75 minutes after the first
    const QString directory = rig.images.path() + QDir::separator();
    // A temporary file left behind by a writer that died part way.
    const QString deadWriter = directory + ".stormtap-00000000deadbeef.tmp";
    // A rotation cut short after file 1 went: files 2 to 9, the new picture pending.
    const auto cutShort = [&](const QString &prefix) {
        QFile::remove(directory + prefix + "1.gif");
        for (int i = 2; i <= 9; ++i)
            QVERIFY(writeFile(directory + prefix + QString::number(i) + ".gif", QByteArray::number(i)));
        QVERIFY(writeFile(directory + pendingPictureName(prefix, ".gif"), "new " + prefix.toLatin1()));
    };
    // A rotation counts as finished when no temporary files of the prefix remain and files 1, 8
    // and 9 hold what the shifted and new pictures should.
    const auto whole = [&](const QString &prefix) {
        // QDir::Hidden is needed because the temporary names begin with a dot.
        return QDir(directory).entryList({".stormtap-" + prefix + "*"}, QDir::Files | QDir::Hidden).isEmpty() &&
               rig.read(prefix + "1.gif") == "2" && rig.read(prefix + "8.gif") == "9" &&
               rig.read(prefix + "9.gif") == "new " + prefix.toLatin1();
    };
    bool wholeInRoundTwo = false;
    rig.afterFetch = [&](qint16, const FetchOutcome &) {
        // The broken rotations and the dead writer's file appear after round 1's only fetch, while
        // the run goes on.
        if (rig.state.RoundNumber == 1) {
            cutShort("KENX");
            cutShort("KABR");
            QVERIFY(writeFile(deadWriter, "half a picture"));
        } else if (rig.state.RoundNumber == 2) {
            // Checked at round 2's fetch end, when the server only answers "not modified" for
            // KENX.
            wholeInRoundTwo = whole("KENX");
        }
    };
    rig.run();

    QCOMPARE(rig.kinds(), (QList<FetchOutcome::Kind>{FetchOutcome::Stored, FetchOutcome::NotModified,
                                                     FetchOutcome::NotModified, FetchOutcome::NotModified}));
    QVERIFY(wholeInRoundTwo);
    // KABR is not fetched by this run, so its rotation is finished by the tidying within the run,
    // seen only at the end.
    QVERIFY(whole("KABR"));
    QVERIFY(!QFile::exists(deadWriter));
}

void TestRetrieval::stopDuringTheAlertPause()
{
    Rig rig(m_server.port);
    rig.paths = {"KENX", "KENXanbv.gif"};
    rig.file.LoopCount = 3;
    bool stopped = false;
    // Stops at the first wait after the first new-picture alert; the flag keeps later waits from
    // stopping again.
    rig.clock.onBlock = [&](WaitKind) {
        if (rig.display.alerts == 1 && !stopped) {
            stopped = true;
            rig.cycle.stop();
            QVERIFY(!rig.cycle.isRunning()); // ended at once: a Retrieve now starts afresh
        }
    };
    rig.run();

    QVERIFY(stopped);
    QCOMPARE(rig.kinds(), QList<FetchOutcome::Kind>{FetchOutcome::Stopped});
    // The stopped fetch stored nothing and moved no sequence number.
    QVERIFY(rig.files().isEmpty());
    QCOMPARE(rig.entry(1).SequenceNumber, qint16(1));
    // Only the "Getting" line, with no result line for the stopped fetch.
    QCOMPARE(rig.display.lines, QStringList{"Getting Site KENX"});
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(rig.display.hidden, 0); // the STOP handler hides the screen, not the run
    // The stop moves the entry index past the entries and the round number one past the loop count
    // of 3.
    QVERIFY(rig.state.EntryIndex > rig.state.EntryCount);
    QCOMPARE(rig.state.RoundNumber, qint16(4));
    QVERIFY(!rig.cycle.isRunning());
}

void TestRetrieval::stopDuringTheAlertPauseKeepsTheOlderFiles()
{
    Rig rig(m_server.port);
    rig.paths = {"KENX"};
    // Files 1 to 9 exist and the next picture would rotate them all.
    rig.startWith = 10;
    QStringList files;
    for (int i = 1; i <= 9; ++i) {
        files << QString("KENX%1.gif").arg(i);
        QVERIFY(writeFile(rig.images.filePath(files.last()), files.last().toLatin1()));
    }
    // Stops during the first wait after the alert, before any file is moved.
    rig.clock.onBlock = [&](WaitKind) {
        if (rig.display.alerts == 1)
            rig.cycle.stop();
    };
    rig.run();

    QCOMPARE(rig.kinds(), QList<FetchOutcome::Kind>{FetchOutcome::Stopped});
    // With hidden files listed, this also shows no temporary or pending file was left.
    QCOMPARE(QDir(rig.images.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files); // not rotated
    for (const QString &file : files)
        QCOMPARE(rig.read(file), file.toLatin1());
    // The entry stays at its loaded number and records no Last-Modified.
    QCOMPARE(rig.entry(1).SequenceNumber, qint16(10));
    QCOMPARE(rig.entry(1).LastModified, QString());
}

void TestRetrieval::fullDiskStoresNothingAndRecordsNothing_data()
{
    QTest::addColumn<int>("namingMode");
    QTest::addColumn<QString>("name"); // of the new picture; {time} stands for its HHMM
    // Sequential naming with files 1 to 9 sends the new picture to KENX9.gif; naming by time
    // reuses the name of a picture of that same minute.
    QTest::newRow("sequential, files 1 to 9, start 10") << 1 << "KENX9.gif";
    QTest::newRow("time stamp, a picture of that minute there") << 0 << "KENX_{time}.gif";
}

// On a full disk the fetch says so, every earlier picture stays whole, and the
// entry is not advanced: once there is room again, the next round stores the
// picture instead of hearing "not modified".
void TestRetrieval::fullDiskStoresNothingAndRecordsNothing()
{
    QFETCH(int, namingMode);
    QFETCH(QString, name);
    SmallFileSystem disk;
    // Skips the test where a small file system cannot be made.
    SMALL_FILE_SYSTEM_OR_SKIP(disk);
    const QString lm = lastModified();
    // Fills in the hour and minute from the server's Last-Modified, as the naming by time will.
    name.replace("{time}", lm.mid(lm.indexOf(':') - 2, 2) + lm.mid(lm.indexOf(':') + 1, 2));
    Rig rig(m_server.port);
    rig.paths = {"KENX"};
    rig.startWith = 10;
    rig.file.NamingMode = quint8(namingMode);
    rig.file.ImageDirectory = disk.path();
    rig.file.LoopCount = 2;
    // Each file holds its own name; in the sequential row the new name KENX9.gif appears twice and
    // one copy is removed.
    QStringList files{name};
    for (int i = 1; i <= 9; ++i)
        files << QString("KENX%1.gif").arg(i);
    files.removeDuplicates();
    for (const QString &file : files)
        QVERIFY(writeFile(disk.path() + file, file.toLatin1()));
    // From here writes fail for lack of space.
    QVERIFY(disk.fill());
    // What the failure left is noted, and the room given back, before anything
    // is checked: a check failing in here would leave the disk full for the
    // next round and fail the checks after it as well.
    bool wholeAfterTheFailure = false, released = false;
    QString lineAfterTheFailure;
    SelectionEntry entryAfterTheFailure;
    // Only the failing fetch takes the snapshot and gives the room back, so round 2 can store.
    rig.afterFetch = [&](qint16, const FetchOutcome &outcome) {
        if (outcome.kind != FetchOutcome::WriteFailed)
            return;
        wholeAfterTheFailure = std::all_of(files.begin(), files.end(), [&](const QString &file) {
            return readFile(disk.path() + file) == file.toLatin1();
        });
        lineAfterTheFailure = rig.display.lines.value(0);
        entryAfterTheFailure = rig.entry(1);
        released = disk.release();
    };
    rig.run();

    // The expected detail names the file that could not be written and the system's reason for a
    // full disk.
    const QString reason = "cannot write " + name + ": " + systemReason(ENOSPC);
    QCOMPARE(rig.kinds(), (QList<FetchOutcome::Kind>{FetchOutcome::WriteFailed, FetchOutcome::Stored}));
    QCOMPARE(rig.outcomes[0].second.detail, reason);
    QCOMPARE(lineAfterTheFailure, "KENX -- Failed " + reason);
    QCOMPARE(entryAfterTheFailure.SequenceNumber, qint16(10));
    QCOMPARE(entryAfterTheFailure.LastModified, QString());
    QVERIFY(wholeAfterTheFailure);
    QVERIFY(released);
    QCOMPARE(readFile(disk.path() + name), m_server.image("KENX"));
    // On success the rotation moved the old KENX9.gif, whose content is its name, to KENX8.gif.
    if (namingMode == 1)
        QCOMPARE(readFile(disk.path() + "KENX8.gif"), QByteArray("KENX9.gif")); // rotated once, on success
    // Only round 2's stored picture moved the number and set the Last-Modified.
    QCOMPARE(rig.entry(1).SequenceNumber, qint16(11));
    QCOMPARE(rig.entry(1).LastModified, lm);
}

void TestRetrieval::stopWhileWaitingForTheNextRound()
{
    Rig rig(m_server.port);
    rig.paths = {"KENX"};
    rig.file.LoopCount = 3;
    qint64 stoppedAt = -1;
    // Stops at the first wait seen after the round number turned 2.
    rig.clock.onBlock = [&](WaitKind) {
        if (rig.state.RoundNumber == 2 && stoppedAt < 0) {
            stoppedAt = rig.clock.elapsed();
            rig.cycle.stop();
        }
    };
    rig.run();

    // By then only the one entry's 1 s pause and 3 s wait have passed, 1001 + 3001 ms.
    QCOMPARE(stoppedAt, 1001 + 3001);
    // Round 2 never showed on the screen.
    QCOMPARE(rig.display.rounds, QStringList{"1"});
    QCOMPARE(rig.display.hidden, 0); // no two-second finish
    // No request was made after the stop.
    QCOMPARE(m_server.requests().size(), 1);
    QVERIFY(!rig.cycle.isRunning());
}

void TestRetrieval::stopEndsTheFetchWhereItIs_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<QString>("where");
    // Rows give the misbehaviour and where the stop comes: in the pause before the request, during
    // a trickling body, or while waiting for a reply delayed 30 s.
    QTest::newRow("in the pause before the request") << ""
                                                     << "pause";
    QTest::newRow("in a transfer") << "mode=trickle&ms=3000&chunks=10"
                                   << "transfer";
    QTest::newRow("in the 60-second wait for a reply") << "mode=delay&ms=30000"
                                                       << "reply";
}

void TestRetrieval::stopEndsTheFetchWhereItIs()
{
    QFETCH(QString, misbehaviour);
    QFETCH(QString, where);
    if (!misbehaviour.isEmpty())
        QCOMPARE(m_server.control("misbehave?path=KENX&" + misbehaviour), QByteArray("ok\n"));
    Rig rig(m_server.port);
    rig.paths = {"KENX", "KFFC"};
    rig.file.LoopCount = 2;
    bool stopped = false;
    // Stops the cycle once, whichever hook fires first.
    const auto stop = [&] {
        if (!stopped) {
            stopped = true;
            rig.cycle.stop();
        }
    };
    rig.clock.onBlock = [&](WaitKind kind) {
        if ((where == "pause" && kind == WaitKind::Pause) || (where == "reply" && kind == WaitKind::Reply))
            stop();
    };
    rig.display.onProgress = [&](int percent) {
        if (where == "transfer" && percent > 0)
            stop();
    };
    rig.run();

    QVERIFY(stopped);
    QVERIFY(!rig.cycle.isRunning());
    QCOMPARE(rig.kinds(), QList<FetchOutcome::Kind>{FetchOutcome::Stopped});
    QCOMPARE(rig.display.lines, QStringList{"Getting Site KENX"});
    QVERIFY(rig.files().isEmpty());
    // A stop in the first pause ends before any time passes; the other two come after that 1 s
    // pause.
    QCOMPARE(rig.clock.elapsed(), where == "pause" ? 0 : 1001);        // nothing waited out after STOP
    // A reply delayed by the server is logged only when it is sent, so the log may still be empty.
    QVERIFY(m_server.requests().size() <= (where == "pause" ? 0 : 1)); // a delayed one is logged late
    // The stopped request's connection is closed at once, not kept.
    QTRY_VERIFY(m_server.stats().value("open").toArray().size() <= 1); // the control connection
}

void TestRetrieval::roundDisplays_data()
{
    QTest::addColumn<int>("loopCount");
    QTest::addColumn<QString>("roundsOf");
    QTest::newRow("1") << 1 << "1";
    QTest::newRow("3") << 3 << "3";
    // 30000 rounds counts as endless, shown as "~"; the fake clock makes running them all quick.
    QTest::newRow("endless") << 30000 << "~";
}

// With an empty fetch list every round passes with its displays and its wait.
void TestRetrieval::roundDisplays()
{
    QFETCH(int, loopCount);
    QFETCH(QString, roundsOf);
    // No paths are set, so no entry is fetched.
    Rig rig(m_server.port);
    rig.file.LoopCount = qint16(loopCount);
    rig.file.RefreshMinutes = 5;
    rig.run();

    QCOMPARE(rig.display.roundsOf, roundsOf);
    QCOMPARE(rig.display.rounds.size(), loopCount);
    QCOMPARE(rig.display.rounds.last(), QString::number(loopCount));
    QCOMPARE(rig.state.RoundNumber, qint16(loopCount));
    // Only the first three rounds are checked; each round's last check is 5 minutes after the
    // previous, and only the final round has no next check.
    for (int round = 0; round < qMin(loopCount, 3); ++round) {
        QCOMPARE(rig.display.lastChecks[round], at(rig.clock.base, 5 * round));
        QCOMPARE(rig.display.nextChecks[round], round + 1 < loopCount ? at(rig.clock.base, 5 * round + 5) : QString());
    }
    QCOMPARE(rig.display.nextChecks.last(), QString());
    QCOMPARE(rig.display.hidden, 1);
    QVERIFY(rig.display.lines.isEmpty());
    QCOMPARE(m_server.requests().size(), 0);
    // Rounds 5 minutes apart, each waited to its end, and the 2-second finish.
    QVERIFY(rig.clock.elapsed() >= qint64(loopCount - 1) * 300000 + 2000);
}

void TestRetrieval::loopCountBelowOneRunsUntilStop()
{
    Rig rig(m_server.port);
    // A loop count of 0 means the run goes on until stop.
    rig.file.LoopCount = 0;
    rig.file.RefreshMinutes = 0;
    int lowest = 1, blocksAtTop = 0;
    // Records the lowest round number ever seen and stops on the fifth wait once the round number
    // has reached 32767.
    rig.clock.onBlock = [&](WaitKind) {
        lowest = qMin(lowest, int(rig.state.RoundNumber));
        if (rig.state.RoundNumber == 32767 && ++blocksAtTop == 5)
            rig.cycle.stop();
    };
    rig.run();

    QCOMPARE(blocksAtTop, 5);
    // Round numbers stay at 32767 instead of turning negative.
    QCOMPARE(lowest, 1); // never wrapped around
    // Without entries and without a refresh interval the rounds still start a
    // second apart instead of spinning.
    QVERIFY(rig.clock.elapsed() >= qint64(32766) * 1000);
    QCOMPARE(rig.display.roundsOf, QString("0"));
    QCOMPARE(rig.display.nextChecks.last(), QString());
}

void TestRetrieval::secondRunStartsAfresh()
{
    Rig rig(m_server.port);
    rig.paths = {"KENX"};
    rig.run();
    // The server is told to advance between the runs, before the second run starts.
    m_server.control("advance");
    rig.run();
    const QString lm = lastModified();

    QCOMPARE(rig.kinds(), (QList<FetchOutcome::Kind>{FetchOutcome::Stored, FetchOutcome::Stored}));
    // One line: the second run's line replaced the first, with the Last-Modified read after it.
    QCOMPARE(rig.display.lines, QStringList{"KENX ... " + lm + " -  #1"});
    QCOMPARE(rig.display.rounds, (QStringList{"1", "1"}));
    // The second run started again at sequence number 1, so its picture took the same name.
    QCOMPARE(rig.files(), QStringList{"KENX1.gif"});
    QCOMPARE(rig.read("KENX1.gif"), m_server.image("KENX"));
    const QJsonArray log = m_server.requests();
    QCOMPARE(log.size(), 2);
    // The second run sent no If-Modified-Since, so it asked for the whole picture.
    QVERIFY(log[1].toObject().value("If-Modified-Since").isNull());
}

void TestRetrieval::sideBySideRoundHasItsOwnDeadline_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<qint64>("limitMs");
    // A round of 2.5 minutes gives a deadline of 150 s; one minute is raised to 120 s, two fetch
    // limits of 60 s; 60 minutes is held to 600 s.
    QTest::newRow("when the next round is due") << 2.5 << qint64(150000);
    QTest::newRow("never before two fetch limits") << 1.0 << qint64(120000);
    QTest::newRow("never past ten minutes") << 60.0 << qint64(600000);
}

// Stalled replies: the round ends at its own deadline, every entry's line
// saying so, whether its fetch had begun or not.
void TestRetrieval::sideBySideRoundHasItsOwnDeadline()
{
    QFETCH(double, minutes);
    QFETCH(qint64, limitMs);
    // Every reply is held back for an hour, far past any deadline.
    QCOMPARE(m_server.control("misbehave?path=*&mode=delay&ms=3600000"), QByteArray("ok\n"));
    Rig rig(m_server.port);
    rig.file.RefreshMinutes = minutes;
    rig.paths = {"KENX", "KABR", "KFFC", "KENXanbv.gif", "KABRanbv.gif", "KFFCanbv.gif"};
    // Three fetches side by side for six entries, so three entries have not started when the
    // deadline comes.
    rig.cycle.setParallel(3);
    rig.clock.jumpReplyWaits = true; // the round's deadline is the first wait to pass
    rig.run();

    // All six end with the round's deadline, the started and the unstarted alike.
    QCOMPARE(rig.kinds(), QList<FetchOutcome::Kind>(6, FetchOutcome::RoundTimedOut));
    QCOMPARE(rig.display.lines.size(), 6);
    for (const QString &line : std::as_const(rig.display.lines))
        QVERIFY2(line.endsWith(" -- Failed round deadline passed"), qPrintable(line));
    QCOMPARE(rig.files(), QStringList());
    // Just after the deadline, leaving room for the 2 s finish.
    QVERIFY(rig.clock.elapsed() > limitMs && rig.clock.elapsed() < limitMs + 3000); // the finish's 2 s after it
}

QTEST_GUILESS_MAIN(TestRetrieval)
#include "test_retrieval.moc"
