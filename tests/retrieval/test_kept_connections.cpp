#include "FakeClock.h"
#include "OneRoundSettings.h"
#include "RadarServer.h"
#include "RecordingDisplay.h"
#include "RunToEnd.h"
#include "TestFiles.h"
#include "http/Http1.h"
#include "pictures/PictureNames.h"
#include "retrieval/RetrievalCycle.h"

#include <QtTest>

using namespace stormtap;

// A server that sends, a moment after a correct reply, a second reply nobody
// asked for: a kept connection must never hand it to the next request.
class TestKeptConnections : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QSet<QByteArray> pictures;
        for (const QString &path : Paths)
            pictures.insert(m_server.image(path));
        QCOMPARE(pictures.size(), Paths.size()); // each entry's picture can be told from the others
    }
    void init() { QCOMPARE(m_server.control("reset"), QByteArray("ok\n")); }

    void strayReplyWaitingIsNeverTaken();
    void everyEntryGetsItsOwnPicture_data();
    void everyEntryGetsItsOwnPicture();
    void aServerCaughtSendingStraysIsNotTrustedTwice_data();
    void aServerCaughtSendingStraysIsNotTrustedTwice();

private:
    static inline const QStringList Paths = {"KENX",         "KABR",         "KFFC",
                                             "KENXanbv.gif", "KABRanbv.gif", "KFFCanbv.gif",
                                             "KENXxn1r.gif", "KABRxn1r.gif", "KFFCxn1r.gif"};
    qint64 extrasSent() { return m_server.stats().value("extrasSent").toInteger(); }
    // One round of every path, `connections` side by side (0: one after the other).
    struct Rig {
        Rig(quint16 port, int connections)
        {
            cycle.setParallel(connections);
            display.listenTo(cycle);
            display.onEntryEnded = [this](qint16 entry, const FetchOutcome &outcome) { outcomes[entry] = outcome; };
            getConfig = [this, port] {
                state.settings = oneRoundSettings("127.0.0.1", port, images.path());
                state.EntryCount = qint16(Paths.size());
                for (int i = 0; i < Paths.size(); ++i)
                    state.Selections[i + 1] = SelectionEntry{Paths[i], QString(), 1, Paths[i]};
            };
        }
        QTemporaryDir images;
        State state;
        FakeClock clock;
        RecordingDisplay display;
        std::function<void()> getConfig;
        RetrievalCycle cycle{state, clock, [this] { getConfig(); }};
        QMap<qint16, FetchOutcome> outcomes; // by entry, as each ended
    };
    HttpEnd fetch(HTTP1 &http, const QString &path);
    RadarServer m_server;
};

HttpEnd TestKeptConnections::fetch(HTTP1 &http, const QString &path)
{
    QSignalSpy ended(&http, &HTTP1::ended);
    HttpRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/graphics/nexrad/%2").arg(m_server.port).arg(path);
    request.userName = "demo";
    request.password = "secret";
    http.start(request);
    if (!ended.wait(10000))
        return HttpEnd{FetchOutcome{FetchOutcome::TimedOut}, {}, {}};
    return ended.first().first().value<HttpEnd>();
}

void TestKeptConnections::strayReplyWaitingIsNeverTaken()
{
    QCOMPARE(m_server.control("misbehave?path=KENX&mode=extra&ms=20&count=1"), QByteArray("ok\n"));
    CurlSession session;
    HTTP1 http(session);
    http.setRoundSwitch(true);
    QCOMPARE(fetch(http, "KENX").body, m_server.image("KENX"));
    QTRY_COMPARE(extrasSent(), 1); // KENX's picture once more now waits on the kept connection
    const HttpEnd second = fetch(http, "KABR");
    QVERIFY(!second.failure);
    QCOMPARE(second.body, m_server.image("KABR"));
    // The doubtful connection went; the request was asked again on a new one.
    const QJsonArray log = m_server.requests();
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].toObject().value("connection") != log[1].toObject().value("connection"));
}

void TestKeptConnections::everyEntryGetsItsOwnPicture_data()
{
    QTest::addColumn<int>("connections"); // 0: one after the other, with the pauses
    QTest::addColumn<int>("extraAfterMs");
    for (const int ms : {0, 5, 50, 300})
        QTest::addRow("paced, extra after %d ms", ms) << 0 << ms;
    // Side by side the next request follows at once: a stray reply due within
    // a few milliseconds could come before the server has answered that request,
    // which no client can tell from the answer; the rows keep clear of that race.
    for (const int ms : {0, 50, 300})
        QTest::addRow("3 side by side, extra after %d ms", ms) << 3 << ms;
}

void TestKeptConnections::everyEntryGetsItsOwnPicture()
{
    QFETCH(int, connections);
    QFETCH(int, extraAfterMs);
    QCOMPARE(m_server.control(QStringLiteral("misbehave?path=*&mode=extra&ms=%1").arg(extraAfterMs)),
             QByteArray("ok\n"));

    Rig rig(m_server.port, connections);
    RetrievalCycle &cycle = rig.cycle;
    FakeClock &clock = rig.clock;
    RecordingDisplay &display = rig.display;
    const QTemporaryDir &images = rig.images;
    const QMap<qint16, FetchOutcome> &outcomes = rig.outcomes;
    // Paced, the next request waits until the stray reply has been sent, as
    // long as there are kept connections for it to be sent on.
    clock.onBlock = [&](WaitKind kind) {
        if (kind == WaitKind::Pause && extraAfterMs > 0 && connections == 0 && !outcomes.isEmpty() &&
            outcomes.size() < Paths.size() && display.distrusted.isEmpty())
            if (!QTest::qWaitFor([&] { return extrasSent() >= outcomes.size(); }, 5000))
                qWarning("the stray reply was not sent");
    };
    runToEnd(cycle);

    QCOMPARE(outcomes.size(), Paths.size());
    for (int i = 0; i < Paths.size(); ++i) {
        const FetchOutcome outcome = outcomes.value(qint16(i + 1));
        const QString file = images.filePath(filePrefix(Paths[i]) + "1.gif");
        if (outcome.kind == FetchOutcome::Stored) {
            QVERIFY2(readFile(file) == m_server.image(Paths[i]), qPrintable(Paths[i]));
        } else {
            // Failed, and says why; never another entry's picture.
            QVERIFY2(outcome.failed() && !failureText(outcome).isEmpty(), qPrintable(Paths[i]));
            QVERIFY(!QFile::exists(file));
        }
    }
    if (connections == 0) // with time for the stray reply to arrive, each one is seen
        QCOMPARE(outcomes.size(), int(std::count_if(outcomes.begin(), outcomes.end(), [](const FetchOutcome &o) {
                     return o.kind == FetchOutcome::Stored;
                 })));
}

void TestKeptConnections::aServerCaughtSendingStraysIsNotTrustedTwice_data()
{
    QTest::addColumn<int>("connections"); // 0: one after the other
    QTest::addColumn<QString>("mode");
    // The stray is due 0.2 s after each reply; a next request that comes first
    // gets it ahead of its own reply, in one write: the worst a client can meet.
    for (const int connections : {0, 1, 3}) {
        QTest::addRow("%d side by side, a copy of the last picture", connections) << connections << "stray";
        QTest::addRow("%d side by side, a forged picture marked text/html", connections) << connections << "forged";
    }
}

void TestKeptConnections::aServerCaughtSendingStraysIsNotTrustedTwice()
{
    QFETCH(int, connections);
    QFETCH(QString, mode);
    QCOMPARE(m_server.control("misbehave?path=*&ms=200&mode=" + mode), QByteArray("ok\n"));

    Rig rig(m_server.port, connections);
    runToEnd(rig.cycle);

    // Every entry its own picture: the reply read in place of one was asked
    // for again on a new connection.
    QCOMPARE(rig.outcomes.size(), Paths.size());
    for (int i = 0; i < Paths.size(); ++i) {
        QVERIFY2(rig.outcomes.value(qint16(i + 1)).kind == FetchOutcome::Stored,
                 qPrintable(Paths[i] + ": " + failureText(rig.outcomes.value(qint16(i + 1)))));
        QVERIFY2(readFile(rig.images.filePath(filePrefix(Paths[i]) + "1.gif")) == m_server.image(Paths[i]),
                 qPrintable(Paths[i]));
    }
    // Caught once, said once; from then on one connection per request.
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port);
    QCOMPARE(rig.display.distrusted, QStringList{origin});
    // No connection carries more than the request before the stray and the one that caught it.
    QHash<qint64, int> requestsOn;
    for (const QJsonValue &request : m_server.requests())
        ++requestsOn[request.toObject().value("connection").toInteger()];
    QCOMPARE(*std::max_element(requestsOn.begin(), requestsOn.end()), 2);
}

QTEST_GUILESS_MAIN(TestKeptConnections)
#include "test_kept_connections.moc"
