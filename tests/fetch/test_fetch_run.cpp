/*
 * Tests the command-line fetch run end to end against a local RadarServer, with a FakeClock and
 * in-memory buffers standing in for standard output and standard error. Each test writes a
 * GLAVEN.CFG into a folder of its own and calls FetchRun::exec. It then checks the exit code, the
 * logged lines, the requests the server recorded and the files left in the image directory. The
 * server is started once for the whole case and reset by init before every test. One test also
 * drives the same config through RetrievalCycle and compares requests, files, display lines and
 * clock time with the fetch run's.
 */
#include "FakeClock.h"
#include "FetchConfig.h"
#include "FetchLog.h"
#include "FetchRun.h"
#include "RadarServer.h"
#include "RecordingDisplay.h"
#include "ResumeRecord.h"
#include "RunToEnd.h"
#include "TemporaryHome.h"
#include "TestFiles.h"
#include "config/ConfigReader.h"
#include "retrieval/RetrievalCycle.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace stormtap;

namespace {

// stormtap-fetch's run in this process, its output kept.
struct FetchRig {
    // Both buffers are opened write-only before the log can write to them; quiet goes straight to
    // the log, which the tests expect to leave standard output empty while still writing failures
    // to standard error.
    explicit FetchRig(bool quiet = false)
    {
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        log.setQuiet(quiet);
    }
    QStringList outLines() const { return lines(out); }
    QStringList errLines() const { return lines(err); }
    // Drops one trailing newline and then splits, so "a\nb\n" gives {"a", "b"} and an empty buffer
    // gives an empty list rather than a list holding one empty string.
    static QStringList lines(const QBuffer &buffer)
    {
        QString text = QString::fromUtf8(buffer.data());
        if (text.endsWith('\n'))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split('\n');
    }

    // Declared before log, which is built from references to them: members are constructed in
    // declaration order, so moving these below log would hand it unconstructed objects.
    QBuffer out, err;
    FakeClock clock;
    FetchLog log{out, err, clock};
};

// The first line of a run with no earlier one recorded.
QString freshStart(const QString &config)
{
    // Built from the same resumeRecordPath the run uses, so the expected first line follows
    // wherever the record for a given config is kept.
    return "Starting afresh: no earlier run is recorded in " + resumeRecordPath(config);
}

QStringList files(const QString &directory)
{
    // Hidden and system entries are listed too, so a stray dot file would fail the comparison;
    // sorting by name lets the result be compared with a sorted literal list.
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The requests as the server saw them, without the connection numbers.
QJsonArray requestsSeen(const QJsonArray &log)
{
    // Dropping "connection" lets two runs that opened different connections compare equal request
    // for request.
    QJsonArray result;
    for (const auto &request : log) {
        QJsonObject object = request.toObject();
        object.remove("connection");
        result.append(object);
    }
    return result;
}

} // namespace

class TestFetchRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs start from an empty home, so every config's first line is the fresh start.
        QVERIFY(m_home.dir.isValid());
        // One generation of pictures for the whole test: every run sees the same bytes.
        QVERIFY(m_server.start({"--user", "demo", "--password", "secret", "--interval-seconds", "36000"}));
    }
    // Clears what the last test set up on the server, so request counts start from zero in each
    // test.
    void init() { QCOMPARE(m_server.control("reset"), QByteArray("ok\n")); }

    void twoRoundsAsTheWindowRunsThem_data();
    void twoRoundsAsTheWindowRunsThem();
    void everyFailureGoesToStandardErrorOnce_data();
    void everyFailureGoesToStandardErrorOnce();
    void lineThatOnlyReadsLikeAFailureIsNone();
    void rejectedPasswordEndsTheRun();
    void anotherServerAskingForAPasswordFailsTheRound();
    void missingImageDirectoryIsToldAndTheRunGoesOn();
    void endlessRoundsGoOnPastARunsLast();
    void roundLineNamesTheRounds_data();
    void roundLineNamesTheRounds();
    void unusableConfigIsNamed_data();
    void unusableConfigIsNamed();

private:
    // Each GLAVEN.CFG in a folder of its own, so that no run takes up another's
    // resume record.
    QString writeConfig(const FetchConfig &config, const QByteArray &entries = FetchConfig::Entries)
    {
        // The counter gives folders 1, 2, 3… under m_configs; qFatal aborts the whole test binary,
        // since no test can go on without its config.
        const QString folder = m_configs.filePath(QString::number(++m_configsWritten));
        const QString path = folder + "/GLAVEN.CFG";
        if (!QDir().mkpath(folder) || !writeFile(path, config.bytes(entries)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Points the config at this case's server and the given image directory; every other field
    // keeps FetchConfig's value.
    FetchConfig config(const QTemporaryDir &images) const
    {
        FetchConfig result;
        result.port = m_server.port;
        result.imageDirectory = images.path();
        return result;
    }
    // With one round, its outcome is the run's last, which decides between FetchDone and
    // FetchLastRoundFailed.
    FetchConfig oneRound(const QTemporaryDir &images) const
    {
        FetchConfig result = config(images);
        result.rounds = "1";
        return result;
    }

    TemporaryHome m_home; // what the fetcher remembers between runs stays in the test
    RadarServer m_server;
    QTemporaryDir m_configs;
    // Only ever grows, so no two configs share a folder.
    int m_configsWritten = 0;
};

void TestFetchRun::twoRoundsAsTheWindowRunsThem_data()
{
    // Both rows expect the same standard error; only standard output differs.
    QTest::addColumn<bool>("quiet");
    QTest::newRow("every line") << false;
    QTest::newRow("--quiet: failures only") << true;
}

void TestFetchRun::twoRoundsAsTheWindowRunsThem()
{
    QFETCH(bool, quiet);
    QTemporaryDir fetchImages, windowImages;
    // count=1 makes the server misbehave once for this picture, so round 1 sees the 500 and round
    // 2 stores it.
    const QString spoil = "misbehave?path=KABRxn1r.gif&mode=status&code=500&count=1";

    // Round 1 stores two pictures and fails the third; round 2 repeats the two
    // and stores the third.
    QCOMPARE(m_server.control(spoil), QByteArray("ok\n"));
    const QString fetchConfig = writeConfig(config(fetchImages));
    FetchRig fetch(quiet);
    FetchRun run(fetch.clock, fetch.log, fetchConfig);
    // FetchDone even though round 1 failed: only the last round's outcome sets the code, and round
    // 2 stored everything.
    QCOMPARE(run.exec(), int(FetchDone));
    const QJsonArray fetchRequests = requestsSeen(m_server.requests());
    // The stored lines carry the full time; the repeat lines carry only its last 12 characters.
    const QString lm = m_server.stats().value("lastModified").toString();

    // Each stored picture takes four seconds on the fake clock (12:00:00 to :04 to :08) while this
    // failure takes one (:08 to :09); round 2 starts three minutes after round 1, at 12:03:00.
    const QString failure = "2024-05-01 12:00:09 KABRxn1 -- Failed 500";
    const QStringList everything{
        "2024-05-01 12:00:00 " + freshStart(fetchConfig),
        "2024-05-01 12:00:00 Round 1 of 2, next round at 2024-05-01 12:03:00",
        "2024-05-01 12:00:00 Getting Albany, NY     Base Reflectivity",
        "2024-05-01 12:00:04 KENX ... " + lm + " -  #1",
        "2024-05-01 12:00:04 Getting Albany, NY     Base Velocity",
        "2024-05-01 12:00:08 KENXanb ... " + lm + " -  #1",
        "2024-05-01 12:00:08 Getting Aberdeen, SD   1-Hr Precip Total",
        failure,
        "2024-05-01 12:00:09 Round 1: 2 stored, 0 unchanged, 1 failed",
        "2024-05-01 12:03:00 Round 2 of 2",
        "2024-05-01 12:03:00 Getting Albany, NY     Base Reflectivity",
        "2024-05-01 12:03:04 KENX -- Repeat " + lm.right(12) + " #1",
        "2024-05-01 12:03:04 Getting Albany, NY     Base Velocity",
        "2024-05-01 12:03:08 KENXanb -- Repeat " + lm.right(12) + " #1",
        "2024-05-01 12:03:08 Getting Aberdeen, SD   1-Hr Precip Total",
        "2024-05-01 12:03:12 KABRxn1 ... " + lm + " -  #1",
        "2024-05-01 12:03:12 Round 2: 1 stored, 2 unchanged, 0 failed",
        "2024-05-01 12:03:12 Finished after 2 rounds", // no screen to keep for two seconds
    };
    // With quiet, standard output stays empty, but the failure still reaches standard error below.
    QCOMPARE(fetch.outLines(), quiet ? QStringList() : everything);
    QCOMPARE(fetch.errLines(), QStringList{failure});

    // The same GLAVEN.CFG through the cycle as the Retrieve button drives it.
    QCOMPARE(m_server.control("reset"), QByteArray("ok\n"));
    // The reset cleared the misbehaviour, so it is set again for the window's cycle to meet the
    // same 500.
    QCOMPARE(m_server.control(spoil), QByteArray("ok\n"));
    const QString windowConfig = writeConfig(config(windowImages));
    State state;
    FakeClock clock;
    // The window's path reads the same GLAVEN.CFG into state through loadConfig and applyConfig
    // rather than through FetchRun.
    RetrievalCycle cycle(state, clock, [&] { applyConfig(loadConfig(windowConfig, state, 1), state); });
    RecordingDisplay display(cycle);
    runToEnd(cycle);

    // Same requests in the same order, headers included, once connection numbers are removed.
    QCOMPARE(requestsSeen(m_server.requests()), fetchRequests);
    // Three entries asked in each of two rounds.
    QCOMPARE(fetchRequests.size(), 6);
    // Each name is the picture's code with 1 and .gif appended, listed in name order.
    const QStringList stored{"KABRxn11.gif", "KENX1.gif", "KENXanb1.gif"};
    QCOMPARE(files(fetchImages.path()), stored);
    QCOMPARE(files(windowImages.path()), stored);
    for (const QString &name : stored)
        QCOMPARE(readFile(fetchImages.filePath(name)), readFile(windowImages.filePath(name)));
    // Bytes on disk match what the server serves for KENX.
    QCOMPARE(readFile(fetchImages.filePath("KENX1.gif")), m_server.image("KENX"));
    QCOMPARE(run.display().lines(), display.lines);
    QCOMPARE(clock.elapsed(), fetch.clock.elapsed() + 2000); // the window's screen stays two seconds
}

void TestFetchRun::everyFailureGoesToStandardErrorOnce_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::newRow("no GIF87 picture") << "mode=nongif";
    QTest::newRow("1000 bytes") << "mode=size1000";
    QTest::newRow("cut off mid-body") << "mode=drop&at=body";
}

// Each misbehaviour hits KENX's first and only request, so the one round fails.
void TestFetchRun::everyFailureGoesToStandardErrorOnce()
{
    QFETCH(QString, misbehaviour);
    QTemporaryDir images;
    QCOMPARE(m_server.control("misbehave?path=KENX&count=1&" + misbehaviour), QByteArray("ok\n"));
    // OneEntry holds only KENX, so the run's only round is the failed one.
    const QString path = writeConfig(oneRound(images), FetchConfig::OneEntry);
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    QCOMPARE(run.exec(), int(FetchLastRoundFailed));

    // One line on standard error, also among the others on standard output.
    const QStringList errors = fetch.errLines();
    QCOMPARE(errors.size(), 1);
    // One second after start, as with the 500 in the two-round test.
    QVERIFY2(errors[0].startsWith("2024-05-01 12:00:01 KENX -- Failed "), qPrintable(errors[0]));
    QVERIFY(fetch.outLines().contains(errors[0]));
    // A failed picture leaves no file, even when part of the body arrived.
    QCOMPARE(files(images.path()), QStringList());
}

// The outcome makes a failure, not the words of a line.
void TestFetchRun::lineThatOnlyReadsLikeAFailureIsNone()
{
    QTemporaryDir images;
    // Each entry is three lines: code, label, number; the label here merely contains the words of
    // a failure line.
    const QString path = writeConfig(oneRound(images), "\"KENX\"\r\n\"Albany -- Failed 404\"\r\n0\r\n");
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    QCOMPARE(run.exec(), int(FetchDone));

    QCOMPARE(fetch.errLines(), QStringList());
    QVERIFY(fetch.outLines().contains("2024-05-01 12:00:00 Getting Albany -- Failed 404"));
    // The entry itself was stored normally.
    QCOMPARE(files(images.path()), QStringList{"KENX1.gif"});
}

void TestFetchRun::rejectedPasswordEndsTheRun()
{
    QTemporaryDir images;
    FetchConfig settings = config(images);
    settings.password = "wrong";
    settings.rounds = "30000"; // endless: only the rejection ends it
    const QString path = writeConfig(settings);
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    // A rejected password ends the run with its own exit code instead of waiting for more rounds.
    QCOMPARE(run.exec(), int(FetchAccessDenied));

    QCOMPARE(m_server.requests().size(), 1); // the round ended after the first refusal
    const QStringList errors = fetch.errLines();
    // The failed fetch line and then the line about the rejected user name and password.
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[0], QString("2024-05-01 12:00:01 KENX -- Failed 401"));
    QVERIFY(errors[1].contains("Username / Password Invalid"));
    // The run stops without the Finished line a completed run writes.
    QVERIFY(!fetch.outLines().last().contains("Finished"));
    QVERIFY(fetch.clock.elapsed() < 2000); // no waiting for another round
}

// Only the WWW Server is sent the password: another server's 401 rejects no
// password, so the rounds go on and the run ends as one with a failed fetch.
void TestFetchRun::anotherServerAskingForAPasswordFailsTheRound()
{
    // A second server on its own port, started without the user name and password given to
    // m_server.
    RadarServer other;
    QVERIFY(other.start());
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(other.port);
    QTemporaryDir images;
    // The middle entry is a full URL on the other server; the other two are plain names fetched
    // from m_server.
    const QString path =
        writeConfig(config(images), "\"KENX\"\r\n\"Albany, NY     Base Reflectivity\"\r\n0\r\n\"" + origin.toLatin1() +
                                        "/graphics/nexrad/KFFCanbv.gif\"\r\n\"Atlanta, GA    Base Velocity\"\r\n0\r\n"
                                        "\"KABRxn1r.gif\"\r\n\"Aberdeen, SD   1-Hr Precip Total\"\r\n2\r\n");
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    QCOMPARE(run.exec(), int(FetchLastRoundFailed));

    QCOMPARE(other.requests().size(), 2); // both rounds asked it
    // The two entries on m_server, asked in each of two rounds.
    QCOMPARE(m_server.requests().size(), 4);
    const QString line = "KFFCanb -- Failed password needed: " + origin +
                         " asks for one; the WWW Server's user name and password go only to the WWW Server";
    const QStringList errors = fetch.errLines();
    // One failure line per round, both for the other server's picture.
    QCOMPARE(errors.size(), 2);
    for (const QString &error : errors)
        QVERIFY2(error.endsWith(line), qPrintable(error));
    // The failure of one entry does not keep the others from being stored.
    QCOMPARE(files(images.path()), (QStringList{"KABRxn11.gif", "KENX1.gif"}));
}

void TestFetchRun::missingImageDirectoryIsToldAndTheRunGoesOn()
{
    QTemporaryDir images;
    FetchConfig settings = oneRound(images);
    // A path inside the temporary folder that is never created.
    settings.imageDirectory = images.filePath("not-yet-mounted");
    const QString path = writeConfig(settings, FetchConfig::OneEntry);
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    QCOMPARE(run.exec(), int(FetchLastRoundFailed));

    const QStringList errors = fetch.errLines();
    QCOMPARE(errors.size(), 2);
    // The missing directory is reported first, then the picture fails at 12:00:04, after the four
    // seconds a fetch takes.
    QVERIFY2(errors[0].contains("not-yet-mounted") && errors[0].contains("does not exist"), qPrintable(errors[0]));
    QVERIFY2(errors[1].startsWith("2024-05-01 12:00:04 KENX -- Failed "), qPrintable(errors[1]));
    // The picture is still requested despite the missing directory.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(files(images.path()), QStringList());
}

void TestFetchRun::endlessRoundsGoOnPastARunsLast()
{
    QTemporaryDir images;
    const QString path = writeConfig(config(images), FetchConfig::OneEntry);
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    run.setEndlessRounds(2); // as 30000 rounds would, in two
    // 364000 ms is 6 minutes 4 seconds, i.e. the first pause after round 1 of the second run,
    // which ends at 12:06:04.
    fetch.clock.onBlock = [&](WaitKind kind) {
        // In the wait after the first round of the second run.
        if (kind == WaitKind::Pause && fetch.clock.elapsed() >= 364000)
            run.stop("SIGTERM");
    };
    // Stopping by signal still gives FetchDone.
    QCOMPARE(run.exec(), int(FetchDone));
    const QString lm = m_server.stats().value("lastModified").toString();

    QStringList lines = fetch.outLines();
    // The fake clock still jumps over the wait that the stop ends.
    QVERIFY2(!lines.isEmpty() && lines.takeLast().endsWith(" Stopped by SIGTERM"), qPrintable(lines.join('\n')));
    QCOMPARE(lines, (QStringList{
                        "2024-05-01 12:00:00 " + freshStart(path),
                        "2024-05-01 12:00:00 Round 1 of 2, next round at 2024-05-01 12:03:00",
                        "2024-05-01 12:00:00 Getting Albany, NY     Base Reflectivity",
                        "2024-05-01 12:00:04 KENX ... " + lm + " -  #1",
                        "2024-05-01 12:00:04 Round 1: 1 stored, 0 unchanged, 0 failed",
                        "2024-05-01 12:03:00 Round 2 of 2",
                        "2024-05-01 12:03:00 Getting Albany, NY     Base Reflectivity",
                        "2024-05-01 12:03:04 KENX -- Repeat " + lm.right(12) + " #1",
                        "2024-05-01 12:03:04 Round 2: 0 stored, 1 unchanged, 0 failed",
                        "2024-05-01 12:06:00 Round 2 was a run's last; the rounds go on from 1",
                        "2024-05-01 12:06:00 Round 1 of 2, next round at 2024-05-01 12:09:00",
                        "2024-05-01 12:06:00 Getting Albany, NY     Base Reflectivity",
                        "2024-05-01 12:06:04 KENX -- Repeat " + lm.right(12) + " #1",
                        "2024-05-01 12:06:04 Round 1: 0 stored, 1 unchanged, 0 failed",
                    }));
    // The new run asks as the old one would have: only for a changed picture.
    const QJsonArray requests = m_server.requests();
    // One request per round, three rounds in all.
    QCOMPARE(requests.size(), 3);
    // The third request carries the Last-Modified value the first one received, so the server can
    // answer that nothing changed.
    QCOMPARE(requests[2].toObject().value("If-Modified-Since").toString(), lm);
    QCOMPARE(files(images.path()), QStringList{"KENX1.gif"});
}

void TestFetchRun::roundLineNamesTheRounds_data()
{
    QTest::addColumn<QByteArray>("rounds");
    QTest::addColumn<QString>("line");
    QTest::newRow("two") << QByteArray("2") << "Round 1 of 2, next round at 2024-05-01 12:03:00";
    QTest::newRow("one: no next round") << QByteArray("1") << "Round 1 of 1";
    // 30000 rounds is shown as endless.
    QTest::newRow("Infinite") << QByteArray("30000") << "Round 1 (endless rounds), next round at 2024-05-01 12:03:00";
    // 0 is shown as going until stopped, with no next round time.
    QTest::newRow("0, hand-edited") << QByteArray("0") << "Round 1 (until stopped)";
}

void TestFetchRun::roundLineNamesTheRounds()
{
    QFETCH(QByteArray, rounds);
    QFETCH(QString, line);
    QTemporaryDir images;
    FetchConfig settings = config(images);
    settings.rounds = rounds;
    const QString path = writeConfig(settings, FetchConfig::OneEntry);
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    // At 4000 ms the first picture has been stored; only the first two lines are checked, so the
    // run need go no further.
    fetch.clock.onBlock = [&](WaitKind) {
        if (fetch.clock.elapsed() >= 4000) // the first picture is in
            run.stop("SIGINT");
    };
    QCOMPARE(run.exec(), int(FetchDone));
    // value() returns an empty string for a missing line, so short output fails the comparison
    // instead of indexing out of range.
    QCOMPARE(fetch.outLines().value(0), "2024-05-01 12:00:00 " + freshStart(path));
    QCOMPARE(fetch.outLines().value(1), "2024-05-01 12:00:00 " + line);
}

void TestFetchRun::unusableConfigIsNamed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    // Empty content writes no file at all, so the run meets a path with nothing there.
    QTest::newRow("missing") << QByteArray() << "there is no such file";
    // A full header here is eight lines: server, port, user, password, three numbers and the image
    // directory.
    QTest::newRow("header cut short") << QByteArray("\"127.0.0.1\"\r\n8080\r\n") << "the header ends after 2";
    QTest::newRow("no server") << QByteArray("\"\"\r\n8080\r\n\"u\"\r\n\"p\"\r\n3\r\n1\r\n1\r\n\"/tmp/\"\r\n")
                               << "no WWW server is set";
    QTest::newRow("a server with a path")
        << QByteArray("\"h.example/radar\"\r\n8080\r\n\"u\"\r\n\"p\"\r\n3\r\n1\r\n1\r\n\"/tmp/\"\r\n")
        << "the WWW server \"h.example/radar\" holds a path";
    QTest::newRow("no port") << QByteArray("\"h\"\r\nx\r\n\"u\"\r\n\"p\"\r\n3\r\n1\r\n1\r\n\"/tmp/\"\r\n")
                             << "the port is not a number from 1 to 65535";
    QTest::newRow("no image directory") << QByteArray("\"h\"\r\n80\r\n\"u\"\r\n\"p\"\r\n3\r\n1\r\n1\r\n\"\"\r\n")
                                        << "no image directory is set";
    QTest::newRow("empty fetch list") << QByteArray("\"h\"\r\n80\r\n\"u\"\r\n\"p\"\r\n3\r\n1\r\n1\r\n\"/tmp/\"\r\n")
                                      << "the fetch list is empty";
}

void TestFetchRun::unusableConfigIsNamed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("GLAVEN.CFG");
    if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    FetchRig fetch;
    FetchRun run(fetch.clock, fetch.log, path);
    // Each of these problems gives the same exit code; the error line tells them apart.
    QCOMPARE(run.exec(), int(FetchUnusableConfig));
    const QStringList errors = fetch.errLines();
    QCOMPARE(errors.size(), 1);
    // The path is expected in native separators, as it would be shown to the user.
    QVERIFY2(errors[0].contains(QDir::toNativeSeparators(path)) && errors[0].contains(problem), qPrintable(errors[0]));
    // The single error is also the only line on standard output: nothing else was logged before
    // the run gave up.
    QCOMPARE(fetch.outLines(), errors);
    // No request is made when the config cannot be used.
    QCOMPARE(m_server.requests().size(), 0);
}

// The tests need an event loop but no windows, so no GUI application is created.
QTEST_GUILESS_MAIN(TestFetchRun)
#include "test_fetch_run.moc"
