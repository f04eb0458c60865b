/*
 * Runs the HTTP1 client against RadarServer, a local test server that logs every request's headers
 * and connection and can be told through control requests to misbehave on a path. Each test makes
 * a CurlSession, builds one or more HTTP1 objects on it, starts a request and waits for the ended
 * signal. That signal carries a body with its Last-Modified, or a FetchOutcome describing the
 * failure. init resets the server before every test, so misbehaviour and the request log do not
 * carry over from one test to the next.
 */
#include "RadarServer.h"
#include "http/Http1.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace stormtap;

// These declarations let QFETCH carry an outcome kind, and let a QSignalSpy argument be turned
// back into an HttpEnd.
Q_DECLARE_METATYPE(FetchOutcome::Kind)
Q_DECLARE_METATYPE(stormtap::HttpEnd)

namespace {

// Everything one request told: its progress in order of arrival and its end.
struct Exchange {
    QList<qint64> counts;
    int ends = 0;
    HttpEnd end;
    // A request went well only when exactly one end arrived and it carries no failure.
    bool whole() const { return ends == 1 && !end.failure; }
    // Successes have no status, so they give 0.
    int status() const { return end.failure ? end.failure->status : 0; }
};

} // namespace

class TestHttp1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() { QCOMPARE(m_server.control("reset"), QByteArray("ok\n")); }

    void deliversBodyAndLastModified();
    void sendsCredentialsAndIfModifiedSince();
    void controlCharactersAreNeverSentBack_data();
    void controlCharactersAreNeverSentBack();
    void reportsFailuresWithTheirStatus_data();
    void reportsFailuresWithTheirStatus();
    void passwordAskedForWhenNoneWasSent();
    void reportsRefusedConnection();
    void stopSilencesTheRequest();
    void roundSwitchSharesOneConnection();
    void endlessBodiesShareOneBudget();

private:
    // The default password matches the user "demo" on the test server; tests pass another to
    // provoke a 401.
    Exchange fetch(HTTP1 &http, const QString &path, const QString &ifModifiedSince = QString(),
                   const QString &password = "secret");
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/graphics/nexrad/%2").arg(m_server.port).arg(path);
    }

    RadarServer m_server;
};

// Runs one request to its end inside a local event loop; a 10-second timer ends the loop, so a
// request that never ends fails the test rather than hanging it.
Exchange TestHttp1::fetch(HTTP1 &http, const QString &path, const QString &ifModifiedSince, const QString &password)
{
    Exchange e;
    QEventLoop loop;
    // Both connections are kept and dropped before returning, since the lambdas hold references to
    // e and loop, which live only in this frame.
    QMetaObject::Connection c[2] = {
        connect(&http, &HTTP1::progress, [&](qint64 received, qint64) { e.counts << received; }),
        connect(&http, &HTTP1::ended, [&](const HttpEnd &end) {
            ++e.ends;
            e.end = end;
            loop.quit();
        })};
    HttpRequest request;
    request.url = url(path);
    request.ifModifiedSince = ifModifiedSince;
    request.userName = "demo";
    request.password = password;
    http.start(request);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Events run once more after the end, so any stray signal still lands in e, where a second end
    // would make whole() false.
    QCoreApplication::processEvents(); // nothing may follow the end
    for (auto &connection : c)
        disconnect(connection);
    return e;
}

void TestHttp1::deliversBodyAndLastModified()
{
    CurlSession session;
    HTTP1 http(session);
    const Exchange e = fetch(http, "KENXanbv.gif");
    QVERIFY(e.whole());
    QCOMPARE(e.end.body, m_server.image("KENXanbv.gif"));
    QVERIFY(e.end.body.startsWith("GIF87a"));
    QVERIFY(!e.end.lastModified.isEmpty());
    // The last progress count equals the body size, and the counts never go down.
    QCOMPARE(e.counts.last(), qint64(e.end.body.size()));
    QVERIFY(std::is_sorted(e.counts.begin(), e.counts.end()));
}

void TestHttp1::sendsCredentialsAndIfModifiedSince()
{
    CurlSession session;
    HTTP1 http(session);
    const Exchange first = fetch(http, "KENX");
    const QString lastModified = first.end.lastModified;
    // The first reply's Last-Modified goes back as If-Modified-Since; the server answers not
    // modified, which is reported as a NotModified failure with no body.
    const Exchange second = fetch(http, "KENX", lastModified);
    QCOMPARE(second.ends, 1);
    QVERIFY(second.end.failure);
    QCOMPARE(second.end.failure->kind, FetchOutcome::NotModified);
    QVERIFY(second.end.body.isEmpty());

    const QJsonArray log = m_server.requests();
    QCOMPARE(log.size(), 2);
    // A header the server did not receive shows as null in its log: the first request was made
    // without a condition.
    QVERIFY(log[0].toObject().value("If-Modified-Since").isNull());
    QCOMPARE(log[1].toObject().value("If-Modified-Since").toString(), lastModified);
    // Basic credentials are "Basic " followed by the base64 of user:password.
    QCOMPARE(log[0].toObject().value("Authorization").toString(),
             QString("Basic ") + QByteArray("demo:secret").toBase64());
}

void TestHttp1::controlCharactersAreNeverSentBack_data()
{
    QTest::addColumn<QString>("lastModified");
    QTest::addColumn<bool>("sent");
    QTest::newRow("a date") << "Tue, 15 Nov 1994 08:12:31 GMT" << true;
    // A CR could end the header line and start one of its own; any control character, tab and DEL
    // included, makes the client leave the header out and ask without condition.
    QTest::newRow("a bare CR") << "Tue, 15 Nov 1994 08:12:31 GMT\rX-Injected: 1" << false;
    QTest::newRow("a line feed") << "Tue, 15 Nov 1994\n08:12:31 GMT" << false;
    QTest::newRow("a NUL") << QString::fromLatin1("a\0:bc", 5) << false;
    QTest::newRow("a tab") << "Tue,\t15 Nov 1994 08:12:31 GMT" << false;
    QTest::newRow("DEL") << "Tue, 15 Nov 1994 08:12:31 GMT\x7f" << false;
}

void TestHttp1::controlCharactersAreNeverSentBack()
{
    QFETCH(QString, lastModified);
    QFETCH(bool, sent);
    CurlSession session;
    HTTP1 http(session);
    const Exchange exchange = fetch(http, "KENX", lastModified);
    QVERIFY(exchange.whole()); // asked without condition: the picture comes whole
    const QJsonArray log = m_server.requests();
    QCOMPARE(log.size(), 1);
    const QJsonValue header = log[0].toObject().value("If-Modified-Since");
    if (sent)
        QCOMPARE(header.toString(), lastModified);
    else
        QVERIFY2(header.isNull(), qPrintable(header.toString()));
}

void TestHttp1::reportsFailuresWithTheirStatus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<QString>("password");
    QTest::addColumn<FetchOutcome::Kind>("kind");
    QTest::addColumn<QString>("words"); // as a status line says it

    // Short names for the two kinds most rows expect.
    const FetchOutcome::Kind status = FetchOutcome::HttpStatus, network = FetchOutcome::Network;
    QTest::newRow("wrong password") << "KENX"
                                    << ""
                                    << "wrong" << status << "401";
    QTest::newRow("unknown path") << "KZZZ"
                                  << ""
                                  << "secret" << status << "404";
    QTest::newRow("server error") << "KENX"
                                  << "mode=status&code=500"
                                  << "secret" << status << "500";
    QTest::newRow("redirect is not followed") << "KENX"
                                              << "mode=status&code=302"
                                              << "secret" << status << "302";
    // A connection closed before the reply, after the headers or inside the body is reported alike
    // as "closed".
    QTest::newRow("dropped before the reply") << "KENX"
                                              << "mode=drop&at=request"
                                              << "secret" << network << "closed";
    QTest::newRow("dropped after the headers") << "KENX"
                                               << "mode=drop&at=headers"
                                               << "secret" << network << "closed";
    QTest::newRow("dropped in the body") << "KENX"
                                         << "mode=drop&at=body"
                                         << "secret" << network << "closed";
    // The 64 MiB limit holds whether the size is announced up front or only reached while a
    // chunked body arrives.
    QTest::newRow("over 64 MiB, announced") << "KENX"
                                            << "mode=huge"
                                            << "secret" << FetchOutcome::TooLarge << "too large";
    QTest::newRow("over 64 MiB, chunked") << "KENX"
                                          << "mode=chunked&bytes=70000000"
                                          << "secret" << FetchOutcome::TooLarge << "too large";
    QTest::newRow("one header line of 200 KB") << "KENX"
                                               << "mode=longheader&bytes=200000&chunks=1"
                                               << "secret" << network << "header too long";
    // The header limit counts all header bytes, not only single lines: 80 lines of 1 KB fail as
    // one line of 200 KB does.
    QTest::newRow("80 header lines of 1 KB") << "KENX"
                                             << "mode=longheader&bytes=80000&chunks=80"
                                             << "secret" << network << "header too long";
    // A 404 announcing a 1 TiB body still ends as a plain 404, with no body kept.
    QTest::newRow("404 with an endless body") << "KENX"
                                              << "mode=status&code=404&bytes=1099511627776"
                                              << "secret" << status << "404";
    QTest::newRow("compressed") << "KENX"
                                << "mode=gzip"
                                << "secret" << FetchOutcome::Compressed << "compressed reply";
}

void TestHttp1::reportsFailuresWithTheirStatus()
{
    QFETCH(QString, path);
    QFETCH(QString, misbehaviour);
    QFETCH(QString, password);
    QFETCH(FetchOutcome::Kind, kind);
    QFETCH(QString, words);
    // Misbehaviour is set on the server for this path only; an empty row leaves it serving
    // normally.
    if (!misbehaviour.isEmpty())
        QCOMPARE(m_server.control("misbehave?path=" + path + "&" + misbehaviour), QByteArray("ok\n"));
    CurlSession session;
    HTTP1 http(session);
    const Exchange e = fetch(http, path, QString(), password);
    QCOMPARE(e.ends, 1);
    QVERIFY(e.end.failure);
    QCOMPARE(e.end.failure->kind, kind);
    QCOMPARE(failureText(*e.end.failure), words);
    QVERIFY(e.end.body.isEmpty()); // an error page or a torn body is nobody's image
}

// Another server asking for a password asks for one of its own; the WWW
// Server asking rejects what the settings have (nothing, here) for it.
void TestHttp1::passwordAskedForWhenNoneWasSent()
{
    // The same request without credentials, first to a server that is not the WWW Server and then
    // to the WWW Server.
    for (const bool toWwwServer : {false, true}) {
        CurlSession session;
        HTTP1 http(session);
        QSignalSpy ended(&http, &HTTP1::ended);
        HttpRequest request;
        request.url = QStringLiteral("http://127.0.0.1:%1/graphics/nexrad/KENX").arg(m_server.port);
        request.toWwwServer = toWwwServer;
        http.start(request);
        QVERIFY(ended.wait(10000));
        const HttpEnd end = ended[0][0].value<HttpEnd>();
        QVERIFY(end.failure);
        QCOMPARE(end.failure->status, 401);
        // accessDenied is true only when the WWW Server refused; for another server the 401
        // becomes PasswordNeeded, whose text names the host and port that asked.
        QCOMPARE(end.failure->accessDenied(), toWwwServer);
        if (toWwwServer)
            continue;
        QCOMPARE(end.failure->kind, FetchOutcome::PasswordNeeded);
        QCOMPARE(failureText(*end.failure), QStringLiteral("password needed: http://127.0.0.1:%1 asks for one; the WWW "
                                                           "Server's user name and password go only to the WWW Server")
                                                .arg(m_server.port));
    }
}

void TestHttp1::reportsRefusedConnection()
{
    // Listening and then closing yields a local port with nothing behind it, so the connection is
    // refused and the failure names that host and port.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    CurlSession session;
    HTTP1 http(session);
    QSignalSpy ended(&http, &HTTP1::ended);
    HttpRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/graphics/nexrad/KENX").arg(port);
    http.start(request);
    QVERIFY(ended.wait(10000));
    const HttpEnd end = ended[0][0].value<HttpEnd>();
    QVERIFY(end.failure);
    QCOMPARE(end.failure->cause, NetworkCause::Refused);
    QCOMPARE(end.failure->host, QString("127.0.0.1"));
    QCOMPARE(end.failure->port, int(port));
    QCOMPARE(failureText(*end.failure), QStringLiteral("refused 127.0.0.1:%1").arg(port));
}

void TestHttp1::stopSilencesTheRequest()
{
    // The body comes in 4 chunks, 400 ms apart, so the request is still running when the first
    // progress arrives and stop lands mid-body.
    QCOMPARE(m_server.control("misbehave?path=KENX&mode=trickle&ms=400&chunks=4"), QByteArray("ok\n"));
    CurlSession session;
    HTTP1 http(session);
    QSignalSpy progress(&http, &HTTP1::progress);
    QSignalSpy ended(&http, &HTTP1::ended);
    HttpRequest request;
    request.url = url("KENX");
    request.userName = "demo";
    request.password = "secret";
    http.start(request);
    QVERIFY(progress.wait(10000));
    http.stop();
    const int chunks = progress.size();
    // The connection is closed at once, not kept for a reply nobody wants.
    const int connection = m_server.requests()[0].toObject().value("connection").toInt();
    QTRY_VERIFY(!m_server.stats().value("open").toArray().contains(connection));
    QVERIFY(!ended.wait(600)); // longer than the rest of the trickle
    // No progress arrived after stop, and the client is idle again.
    QCOMPARE(progress.size(), chunks);
    QVERIFY(!http.busy());
}

void TestHttp1::roundSwitchSharesOneConnection()
{
    CurlSession session;
    HTTP1 http(session);
    // With the round switch on, successive requests share one connection; turning it off ends the
    // round, so the next request opens a new one.
    http.setRoundSwitch(true);
    QVERIFY(fetch(http, "KENX").whole());
    QVERIFY(fetch(http, "KABR").whole());
    http.setRoundSwitch(false); // end of the round: the connection goes
    http.setRoundSwitch(true);
    QVERIFY(fetch(http, "KFFC").whole());
    const QJsonArray log = m_server.requests();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].toObject().value("connection").toInt(), log[1].toObject().value("connection").toInt());
    QVERIFY(log[2].toObject().value("connection").toInt() != log[1].toObject().value("connection").toInt());
}

void TestHttp1::endlessBodiesShareOneBudget()
{
    // path=* makes every path answer with a chunked body, so each of the six bodies grows until a
    // limit stops it.
    QCOMPARE(m_server.control("misbehave?path=*&mode=chunked"), QByteArray("ok\n"));
    constexpr qint64 Budget = qint64(4) << 20;
    // The session is given a 4 MiB budget, and every client built on it draws from that one
    // budget.
    CurlSession session(6, Budget);
    std::vector<std::unique_ptr<HTTP1>> clients;
    QList<FetchOutcome> outcomes;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(std::make_unique<HTTP1>(session));
        connect(clients.back().get(), &HTTP1::ended,
                [&](const HttpEnd &end) { outcomes << end.failure.value_or(FetchOutcome{FetchOutcome::Stored}); });
        HttpRequest request;
        request.url = url(i % 2 ? "KENX" : "KABR");
        request.userName = "demo";
        request.password = "secret";
        clients.back()->start(request);
    }
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 6, 30000);
    for (const FetchOutcome &outcome : std::as_const(outcomes))
        QCOMPARE(outcome.kind, FetchOutcome::TooLarge);
    // Six endless bodies together ask for far more, yet the peak stays within the budget, and held
    // is back to 0 once all have ended, so every client gave back what it took.
    QVERIFY(session.budget().peak() <= Budget);
    QCOMPARE(session.budget().held(), 0);
}

QTEST_GUILESS_MAIN(TestHttp1)
#include "test_http1.moc"
