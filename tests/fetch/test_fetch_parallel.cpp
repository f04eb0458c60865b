// stormtap-fetch --parallel against the real local radar server: the same
// requests, files and status lines as the run one entry after the other, over
// at most N connections, and whole pictures only when it is stopped.

#include "FakeClock.h"
#include "FetchConfig.h"
#include "FetchLog.h"
#include "FetchRun.h"
#include "RadarServer.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <csignal>

using namespace stormtap;

namespace {

// Five sites of six pictures each: thirty entries, each with a prefix of its own.
const char *const SiteNames[] = {"KENX", "KABR", "KFFC", "KOKX", "KLOT"};
const char *const Suffixes[] = {"", "anbv.gif", "xn1r.gif", "xn3r.gif", "xnsr.gif", "xnat.gif"};
constexpr int EntryCount = 30;

QByteArray sitesFile()
{
    QByteArray sites;
    for (const char *site : SiteNames)
        sites += QByteArray("\"") + site + " Somewhere\",\"" + site + "\",1\r\n";
    return sites;
}

QByteArray entries()
{
    QByteArray result;
    for (const char *site : SiteNames) {
        for (int product = 0; product < 6; ++product)
            result += QByteArray("\"") + site + Suffixes[product] + "\"\r\n\"" + site + " product " +
                      QByteArray::number(product) + "\"\r\n" + QByteArray::number(product) + "\r\n";
    }
    return result;
}

QStringList files(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// A log's lines without their date-times, entries' lines only.
QStringList statusLines(const QBuffer &buffer)
{
    QStringList result;
    for (const QString &line : QString::fromUtf8(buffer.data()).split('\n', Qt::SkipEmptyParts)) {
        const QString text = line.mid(20);
        if (text.contains(" ... ") || text.contains(" -- "))
            result << text;
    }
    return result;
}

// The requests as the server saw them, in an order of their own.
QStringList requestsSeen(const QJsonArray &log)
{
    QStringList result;
    for (const auto &request : log) {
        QJsonObject object = request.toObject();
        object.remove("connection");
        result << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    result.sort();
    return result;
}

struct Rig {
    Rig()
    {
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
    }
    QBuffer out, err;
    FakeClock clock;
    FetchLog log{out, err, clock};
};

} // namespace

class TestFetchParallel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_sites.isValid());
        QVERIFY(writeFile(m_sites.filePath("SITES.DAT"), sitesFile()));
        // Its own catalogue, named after the fixture's (the last one counts).
        QVERIFY(m_server.start({"--sites", m_sites.filePath("SITES.DAT"), "--user", "demo", "--password", "secret",
                                "--interval-seconds", "36000"}));
    }
    void init() { QCOMPARE(m_server.control("reset"), QByteArray("ok\n")); }

    void sameOutcomesAsOneAfterTheOther();
    void atMostNConnections();
    void rejectedPasswordEndsTheRun();
    void stopLeavesWholePicturesOnly();
    void sigtermLeavesWholePicturesOnly();
    void connectionNumberIsChecked_data();
    void connectionNumberIsChecked();

private:
    QString writeConfig(const QTemporaryDir &dir, const QTemporaryDir &images, const QByteArray &rounds = "2")
    {
        FetchConfig config;
        config.port = m_server.port;
        config.rounds = rounds;
        config.imageDirectory = images.path();
        const QString path = dir.filePath("GLAVEN.CFG");
        writeFile(path, config.bytes(entries()));
        return path;
    }
    void spoil(const QStringList &misbehaviours)
    {
        QCOMPARE(m_server.control("reset"), QByteArray("ok\n"));
        for (const QString &misbehaviour : misbehaviours)
            QCOMPARE(m_server.control("misbehave?" + misbehaviour), QByteArray("ok\n"));
    }

    QTemporaryDir m_sites;
    RadarServer m_server;
};

void TestFetchParallel::sameOutcomesAsOneAfterTheOther()
{
    // Stored, not modified and failed entries mixed: two fail in the first
    // round only, three in both.
    const QStringList misbehaviours{"path=KENX&mode=status&code=500&count=1",
                                    "path=KFFCanbv.gif&mode=drop&at=body&count=1",
                                    "path=KABRxn1r.gif&mode=nongif", "path=KOKXxn3r.gif&mode=size1000",
                                    "path=KLOT&mode=status&code=404"};
    struct Run {
        QTemporaryDir dir, images;
        Rig rig;
        QStringList lines;
        QStringList requests;
        int status = -1;
    };
    Run sequential, parallel;
    for (Run *run : {&sequential, &parallel}) {
        spoil(misbehaviours);
        FetchRun fetch(run->rig.clock, run->rig.log, writeConfig(run->dir, run->images));
        if (run == &parallel)
            fetch.setParallel(4);
        run->status = fetch.exec();
        run->lines = fetch.display().lines();
        run->requests = requestsSeen(m_server.requests());
    }
    // Some of the round's fetches failed, in both runs alike.
    QCOMPARE(parallel.status, int(FetchLastRoundFailed));
    QCOMPARE(sequential.status, int(FetchLastRoundFailed));

    // The status list ends the same, line for line.
    QCOMPARE(parallel.lines, sequential.lines);
    QCOMPARE(parallel.lines.size(), EntryCount);
    const QString lm = m_server.stats().value("lastModified").toString();
    QCOMPARE(parallel.lines[0], "KENX ... " + lm + " -  #1");
    QCOMPARE(parallel.lines[1], "KENXanb -- Repeat " + lm.right(12) + " #1");
    QCOMPARE(parallel.lines[8], QString("KABRxn1 -- Failed not a picture: text/html"));
    QCOMPARE(parallel.lines[21], QString("KOKXxn3 -- Failed too short (1000 bytes)"));
    QCOMPARE(parallel.lines[24], QString("KLOT -- Failed 404"));

    // Every entry's line once per round, each as it ended: the same lines as
    // one after the other, without the "Getting" lines.
    QStringList printed = statusLines(parallel.rig.out), expected = statusLines(sequential.rig.out);
    QCOMPARE(printed.size(), 2 * EntryCount);
    printed.sort();
    expected.sort();
    QCOMPARE(printed, expected);
    QVERIFY(!parallel.rig.out.data().contains(" Getting "));
    QStringList failures = statusLines(parallel.rig.err), sequentialFailures = statusLines(sequential.rig.err);
    failures.sort();
    sequentialFailures.sort();
    QCOMPARE(failures, sequentialFailures);
    QVERIFY(failures.contains("KFFCanb -- Failed closed"));

    // The same requests, If-Modified-Since included, and the same files.
    QCOMPARE(parallel.requests, sequential.requests);
    QCOMPARE(parallel.requests.size(), 2 * EntryCount);
    const QStringList stored = files(sequential.images.path());
    QCOMPARE(stored.size(), EntryCount - 3);
    QCOMPARE(files(parallel.images.path()), stored);
    for (const QString &name : stored)
        QCOMPARE(readFile(parallel.images.filePath(name)), readFile(sequential.images.filePath(name)));
    QCOMPARE(readFile(parallel.images.filePath("KFFCanb1.gif")), m_server.image("KFFCanbv.gif"));
}

void TestFetchParallel::atMostNConnections()
{
    // Slow replies, so that the requests overlap.
    spoil({"path=*&mode=delay&ms=30"});
    QTemporaryDir dir, images;
    Rig rig;
    FetchRun fetch(rig.clock, rig.log, writeConfig(dir, images, "1"));
    fetch.setParallel(3);
    int mostOpen = 0;
    // Only the connections that carried a picture's request count: this
    // test's own control requests come and go beside them.
    rig.clock.onBlock = [&](WaitKind) {
        const QJsonObject stats = m_server.stats();
        QSet<int> fetching;
        for (const auto &request : stats.value("requests").toArray())
            fetching.insert(request.toObject().value("connection").toInt());
        int open = 0;
        for (const auto &connection : stats.value("open").toArray())
            open += fetching.contains(connection.toInt()) ? 1 : 0;
        mostOpen = std::max(mostOpen, open);
    };
    QCOMPARE(fetch.exec(), int(FetchDone));

    QCOMPARE(files(images.path()).size(), EntryCount);
    const QJsonObject stats = m_server.stats();
    // Three connections, each kept for one request after the other; the
    // control requests of this test have a connection of their own.
    QSet<int> used;
    for (const auto &request : stats.value("requests").toArray())
        used.insert(request.toObject().value("connection").toInt());
    QCOMPARE(used.size(), 3);
    QVERIFY2(mostOpen <= 3, qPrintable(QString::number(mostOpen)));
}

void TestFetchParallel::rejectedPasswordEndsTheRun()
{
    QTemporaryDir dir, images;
    FetchConfig config;
    config.port = m_server.port;
    config.password = "wrong";
    config.rounds = "30000"; // endless: only the rejection ends it
    config.imageDirectory = images.path();
    writeFile(dir.filePath("GLAVEN.CFG"), config.bytes(entries()));
    Rig rig;
    FetchRun fetch(rig.clock, rig.log, dir.filePath("GLAVEN.CFG"));
    fetch.setParallel(4);
    QCOMPARE(fetch.exec(), int(FetchAccessDenied));

    // The requests already under way at most; the first refusal ends the run.
    QVERIFY(m_server.requests().size() <= 4);
    const QStringList errors = QString::fromUtf8(rig.err.data()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[0].endsWith(" -- Failed 401"), qPrintable(errors[0]));
    QVERIFY(errors[1].contains("Username / Password Invalid"));
    QCOMPARE(files(images.path()), QStringList());
}

void TestFetchParallel::stopLeavesWholePicturesOnly()
{
    // Two pictures would take a minute each; STOP comes once the others are in.
    spoil({"path=KENXxn1r.gif&mode=trickle&ms=60000&chunks=600", "path=KLOTxnat.gif&mode=trickle&ms=60000&chunks=600"});
    QTemporaryDir dir, images;
    Rig rig;
    FetchRun fetch(rig.clock, rig.log, writeConfig(dir, images));
    fetch.setParallel(4);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (files(images.path()).size() == EntryCount - 2 && m_server.requests().size() == EntryCount)
            fetch.stop("SIGTERM");
    });
    watch.start(5);
    QCOMPARE(fetch.exec(), int(FetchDone));

    QVERIFY(rig.out.data().trimmed().endsWith(" Stopped by SIGTERM"));
    const QStringList stored = files(images.path());
    QCOMPARE(stored.size(), EntryCount - 2);
    QVERIFY(!stored.contains("KENXxn11.gif") && !stored.contains("KLOTxna1.gif"));
    QCOMPARE(readFile(images.filePath("KENXxn31.gif")), m_server.image("KENXxn3r.gif"));
    QCOMPARE(statusLines(rig.out).size(), EntryCount - 2); // nothing for the stopped two
    QCOMPARE(m_server.requests().size(), EntryCount);
}

void TestFetchParallel::sigtermLeavesWholePicturesOnly()
{
    spoil({"path=KFFCxn3r.gif&mode=trickle&ms=60000&chunks=600"});
    QTemporaryDir dir, images;
    QProcess process;
    process.start(QUICK_FETCH_PROGRAM, {"--parallel=5", "--config", writeConfig(dir, images)});
    QVERIFY(process.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(files(images.path()).size(), EntryCount - 1, 20000);
    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QVERIFY(process.readAllStandardOutput().trimmed().endsWith(" Stopped by SIGTERM"));
    const QStringList stored = files(images.path());
    QCOMPARE(stored.size(), EntryCount - 1);
    QVERIFY(!stored.contains("KFFCxn31.gif"));
    for (const QString &name : stored)
        QVERIFY2(readFile(images.filePath(name)).endsWith(';'), qPrintable(name));
}

void TestFetchParallel::connectionNumberIsChecked_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("none") << "--parallel=0" << 1;
    QTest::newRow("too many") << "--parallel=65" << 1;
    QTest::newRow("not a number") << "--parallel=six" << 1;
    QTest::newRow("default") << "--parallel" << 0;
}

void TestFetchParallel::connectionNumberIsChecked()
{
    QFETCH(QString, option);
    QFETCH(int, exitCode);
    QTemporaryDir dir, images;
    QProcess process;
    process.start(QUICK_FETCH_PROGRAM, {option, "--quiet", "--config", writeConfig(dir, images, "1")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), exitCode);
    const QByteArray errors = process.readAllStandardError();
    if (exitCode != 0)
        QVERIFY2(errors.contains("--parallel takes a number of connections from 1 to 64"), errors.constData());
    else
        QCOMPARE(files(images.path()).size(), EntryCount);
}

QTEST_GUILESS_MAIN(TestFetchParallel)
#include "test_fetch_parallel.moc"
