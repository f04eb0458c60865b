/*
 * Tests the local radar server as a black box, mostly through HTTP. One server process, started in
 * initTestCase with credentials demo / secret, serves all functions, and init() resets it through
 * /control/reset before each one. get() sends a GET through QNetworkAccessManager and gathers
 * status, body and a few headers into a Reply; control() is get() on /control/ without
 * credentials. Tests that need the exact bytes on the wire use a QTcpSocket. Tests that need other
 * command-line options start a second server of their own and kill it before checking.
 */
#include "RadarServerProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two sites, written the ways SITES.DAT allows: quoted items on a line with
// commas, unquoted items one per line; the site after "end" is not served.
const char Catalogue[] = "\"KENX Albany, NY\",\"KENX\",1\r\n"
                         "KABR Aberdeen SD\r\nKABR\r\n32\r\n"
                         "end\r\n"
                         "\"KXXX Not served\"\r\n\"KXXX\"\r\n0\r\n";

// Holds what get() read; status stays 0 and the rest stays empty when no finished reply came
// within ten seconds.
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray lastModified;
    QByteArray authenticate;
    // Only whether the header arrived is kept, since body sizes are checked on their own.
    bool hasContentLength = false;
};

} // namespace

class RadarServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void servesGif87aPicturesOfEveryProduct_data();
    void servesGif87aPicturesOfEveryProduct();
    void unknownPathIsNotFound_data();
    void unknownPathIsNotFound();
    void answersMatchingIfModifiedSinceWithNotModified();
    void rejectsBadCredentials_data();
    void rejectsBadCredentials();
    void misbehavesOnRequest_data();
    void misbehavesOnRequest();
    void dropsConnectionAfterHeaders();
    void keepsHttp10ConnectionAliveWhenAsked();
    void needsNoCredentialsUnlessConfigured(); // and takes --misbehave
    void servesANewPictureEveryRequestWhenAsked();
    void sendsInterimRepliesFirst_data();
    void sendsInterimRepliesFirst();
    void refusesHalfATlsSetup_data();
    void refusesHalfATlsSetup();

private:
    bool startServer(QProcess *process, quint16 *port, const QStringList &extraArguments);
    Reply get(const QString &path, const QByteArray &credentials = "demo:secret",
              const QByteArray &ifModifiedSince = QByteArray(), quint16 port = 0);
    QByteArray control(const QString &command);

    // Holds SITES.DAT, and is the base for the relative file names in refusesHalfATlsSetup.
    QTemporaryDir m_dir;
    QString m_sites;
    QProcess m_server;
    // Port of the shared server; get() uses it when its own port argument is 0.
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

// Every server in these tests gets the same catalogue and 160x120 size; extraArguments follow
// startRadarServer's own arguments.
bool RadarServerTest::startServer(QProcess *process, quint16 *port, const QStringList &extraArguments)
{
    *port = startRadarServer(*process, QStringLiteral(RADARSERVER_PATH),
                             QStringList{"--sites", m_sites, "--size", "160x120"} + extraArguments);
    return *port != 0;
}

void RadarServerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sites = m_dir.filePath("SITES.DAT");
    QFile file(m_sites);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Catalogue);
    file.close();
    // The shared server asks for the credentials that get() sends by default.
    QVERIFY(startServer(&m_server, &m_port, {"--user", "demo", "--password", "secret"}));
}

// The reset makes each function's request log and misbehaviours start empty, so counts such as the
// three requests in answersMatchingIfModifiedSinceWithNotModified hold; a server that stopped
// answering fails here at once.
void RadarServerTest::init() { QCOMPARE(control("reset"), QByteArray("ok\n")); }

void RadarServerTest::cleanupTestCase()
{
    m_server.kill();
    m_server.waitForFinished(5000);
}

Reply RadarServerTest::get(const QString &path, const QByteArray &credentials, const QByteArray &ifModifiedSince,
                           quint16 port)
{
    // An empty credentials argument sends no Authorization header at all, which is how the refusal
    // and open-server tests ask.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port ? port : m_port).arg(path)));
    if (!credentials.isEmpty())
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    if (!ifModifiedSince.isEmpty())
        request.setRawHeader("If-Modified-Since", ifModifiedSince);
    QNetworkReply *reply = m_network.get(request);
    // The spy is made after get() returns; no signal is delivered before the event loop runs, and
    // isFinished() covers a reply that is already done.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Reply result;
    if (reply->isFinished() || finished.wait(10000)) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.lastModified = reply->rawHeader("Last-Modified");
        result.authenticate = reply->rawHeader("WWW-Authenticate");
        result.hasContentLength = reply->hasRawHeader("Content-Length");
    }
    // deleteLater leaves the freeing of the reply to the event loop.
    reply->deleteLater();
    return result;
}

QByteArray RadarServerTest::control(const QString &command)
{
    // Control requests carry no Authorization header, and the shared server answers them even
    // though it asks credentials for pictures.
    return get(QStringLiteral("/control/") + command, QByteArray()).body;
}

void RadarServerTest::servesGif87aPicturesOfEveryProduct_data()
{
    QTest::addColumn<QString>("path");
    // "KENX" has no product suffix, and the others name products; KABRxnat checks a site written
    // in the unquoted, one-item-per-line form of the catalogue.
    for (const char *path : {"KENX", "KENXanbv.gif", "KENXxn1r.gif", "KENXxn3r.gif", "KENXxnsr.gif", "KABRxnat.gif"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void RadarServerTest::servesGif87aPicturesOfEveryProduct()
{
    QFETCH(QString, path);
    const Reply reply = get("/graphics/nexrad/" + path);
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.hasContentLength);
    QVERIFY(reply.body.startsWith("GIF87a"));
    QVERIFY(reply.body.endsWith(';'));
    const auto byte = [&](int i) { return int(uchar(reply.body.at(i))); };
    // GIF stores the logical screen width little-endian in bytes 6 and 7: 160 gives byte 6 = 160
    // and byte 7 = 0. The height in bytes 8 and 9 is 120, matching --size 160x120.
    QCOMPARE(byte(6) | byte(7) << 8, 160); // logical screen width
    QCOMPARE(byte(8) | byte(9) << 8, 120);
    QVERIFY(reply.lastModified.endsWith(" GMT"));
    // Without credentials, the control path returns the same bytes, which other tests use as the
    // normal picture.
    QCOMPARE(get("/control/image?path=" + path, QByteArray()).body, reply.body);
}

void RadarServerTest::unknownPathIsNotFound_data()
{
    QTest::addColumn<QString>("path");
    // KXXX lies after the "end" line of Catalogue, so reading must stop there.
    QTest::newRow("site after end") << "/graphics/nexrad/KXXX";
    QTest::newRow("unknown product") << "/graphics/nexrad/KENXxxxx.gif";
    QTest::newRow("outside the radar directory") << "/KENX";
}

void RadarServerTest::unknownPathIsNotFound()
{
    QFETCH(QString, path);
    QCOMPARE(get(path).status, 404);
}

void RadarServerTest::answersMatchingIfModifiedSinceWithNotModified()
{
    const Reply first = get("/graphics/nexrad/KENX");
    QCOMPARE(first.status, 200);
    QVERIFY(!first.lastModified.isEmpty());

    // Sending back the exact Last-Modified from the first reply gives 304 with an empty body.
    const Reply repeat = get("/graphics/nexrad/KENX", "demo:secret", first.lastModified);
    QCOMPARE(repeat.status, 304);
    QVERIFY(repeat.body.isEmpty());

    // advance answers with the new Last-Modified followed by a line break, which trimmed() drops
    // before the comparisons.
    const QByteArray advanced = control("advance").trimmed();
    QVERIFY(advanced != first.lastModified);
    // After advancing, the old If-Modified-Since no longer matches, so the full new picture comes
    // with the new date.
    const Reply fresh = get("/graphics/nexrad/KENX", "demo:secret", first.lastModified);
    QCOMPARE(fresh.status, 200);
    QCOMPARE(fresh.lastModified, advanced);
    QVERIFY(fresh.body != first.body);

    // The log shows what the client sent.
    const QJsonArray requests = QJsonDocument::fromJson(control("stats")).object()["requests"].toArray();
    // Only the three picture requests are logged; the advance and stats control calls are not
    // among them.
    QCOMPARE(requests.size(), 3);
    // The first request sent no If-Modified-Since, which the log shows as null.
    QVERIFY(requests[0].toObject()["If-Modified-Since"].isNull());
    QCOMPARE(requests[1].toObject()["If-Modified-Since"].toString().toLatin1(), first.lastModified);
    QCOMPARE(requests[2].toObject()["Authorization"].toString(), QString("Basic ZGVtbzpzZWNyZXQ="));
}

void RadarServerTest::rejectsBadCredentials_data()
{
    QTest::addColumn<QByteArray>("credentials");
    QTest::newRow("none") << QByteArray();
    QTest::newRow("wrong password") << QByteArray("demo:guess");
    QTest::newRow("wrong user") << QByteArray("admin:secret");
}

void RadarServerTest::rejectsBadCredentials()
{
    QFETCH(QByteArray, credentials);
    const Reply reply = get("/graphics/nexrad/KENX", credentials);
    QCOMPARE(reply.status, 401);
    // Each of the three refusals carries the same Basic challenge for realm "radar".
    QCOMPARE(reply.authenticate, QByteArray("Basic realm=\"radar\""));
}

void RadarServerTest::misbehavesOnRequest_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("size"); // -1: any
    QTest::addColumn<QByteArray>("start");
    // Whether a Last-Modified header is expected on the spoilt reply.
    QTest::addColumn<bool>("lastModified");

    QTest::newRow("status 500") << "mode=status&code=500" << 500 << -1 << QByteArray("500") << false;
    // size1000 and size1001 give bodies of exactly those lengths, one byte apart.
    QTest::newRow("size1000") << "mode=size1000" << 200 << 1000 << QByteArray("GIF87a") << true;
    QTest::newRow("size1001") << "mode=size1001" << 200 << 1001 << QByteArray("GIF87a") << true;
    QTest::newRow("gif89a") << "mode=gif89a" << 200 << -1 << QByteArray("GIF89a") << true;
    QTest::newRow("nongif") << "mode=nongif&bytes=1500" << 200 << 1500 << QByteArray("<html>") << true;
    // bytes=10 puts ten bytes before the picture: "garbage be" is those ten, and GIF87a follows.
    QTest::newRow("prefix") << "mode=prefix&bytes=10" << 200 << -1 << QByteArray("garbage beGIF87a") << true;
    QTest::newRow("no Last-Modified") << "mode=nolastmodified" << 200 << -1 << QByteArray("GIF87a") << false;
    QTest::newRow("no Content-Length") << "mode=nocontentlength" << 200 << -1 << QByteArray("GIF87a") << true;
    QTest::newRow("huge") << "mode=huge&bytes=3000000" << 200 << 3000000 << QByteArray("GIF87a") << true;
    // The body stops at 1200 bytes, yet the reply still finishes with status 200.
    QTest::newRow("cut") << "mode=cut&bytes=1200" << 200 << 1200 << QByteArray("GIF87a") << true;
    QTest::newRow("cut without Content-Length")
        << "mode=nocontentlength&bytes=1500" << 200 << 1500 << QByteArray("GIF87a") << true;
    // After the chunked transfer is undone by the client, the body is 3000000 bytes long.
    QTest::newRow("chunked") << "mode=chunked&bytes=3000000" << 200 << 3000000 << QByteArray("GIF87a") << true;
    // The client here asks for gzip and unpacks it: the picture comes out whole.
    QTest::newRow("gzip") << "mode=gzip" << 200 << -1 << QByteArray("GIF87a") << true;
    QTest::newRow("trickle") << "mode=trickle&ms=50&chunks=5" << 200 << -1 << QByteArray("GIF87a") << true;
    QTest::newRow("delay") << "mode=delay&ms=50" << 200 << -1 << QByteArray("GIF87a") << true;
    QTest::newRow("chosen Last-Modified")
        << "mode=lastmodified&hex=1b07004142" << 200 << -1 << QByteArray("GIF87a") << true;
}

void RadarServerTest::misbehavesOnRequest()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, size);
    QFETCH(QByteArray, start);
    QFETCH(bool, lastModified);

    // The normal picture is taken first, to compare with the gzip body and with the reply after
    // the one-shot.
    const QByteArray normal = get("/control/image?path=KENX", QByteArray()).body;
    // count=1 limits the misbehaviour to a single reply for KENX.
    QCOMPARE(control("misbehave?path=KENX&count=1&" + query), QByteArray("ok\n"));
    const Reply spoilt = get("/graphics/nexrad/KENX");
    QCOMPARE(spoilt.status, status);
    if (size >= 0)
        QCOMPARE(spoilt.body.size(), size);
    // On failure, the message shows the first 20 bytes of the body.
    QVERIFY2(spoilt.body.startsWith(start), spoilt.body.left(20).constData());
    // The bool column is compared with whether any Last-Modified header arrived.
    QCOMPARE(!spoilt.lastModified.isEmpty(), lastModified);
    if (query == "mode=gzip")
        QCOMPARE(spoilt.body, normal);
    if (query.startsWith("mode=size") || query.startsWith("mode=huge") || query.startsWith("mode=chunked"))
        QVERIFY(spoilt.body.endsWith(';')); // a whole picture as far as its trailer goes

    // One-shot: the next reply is the picture again, and other paths were never affected.
    QCOMPARE(get("/graphics/nexrad/KENX").body, normal);
    QCOMPARE(get("/graphics/nexrad/KABR").status, 200);
}

void RadarServerTest::dropsConnectionAfterHeaders()
{
    // path=* applies the misbehaviour to every site, so KABR is affected too; init() resets it
    // before the next function.
    QCOMPARE(control("misbehave?path=*&mode=drop&at=headers"), QByteArray("ok\n"));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /graphics/nexrad/KABR HTTP/1.1\r\nAuthorization: Basic ZGVtbzpzZWNyZXQ=\r\n\r\n");
    QSignalSpy disconnected(&socket, &QTcpSocket::disconnected);
    QVERIFY(disconnected.wait(5000));
    const QByteArray received = socket.readAll();
    // Only the status line and the headers arrive, ending in the blank line, before the server
    // closes the connection.
    QVERIFY(received.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(received.endsWith("\r\n\r\n"));
}

void RadarServerTest::keepsHttp10ConnectionAliveWhenAsked()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(5000));
    const QByteArray request = "GET /graphics/nexrad/KENX HTTP/1.0\r\nConnection: keep-alive\r\n"
                               "Authorization: Basic ZGVtbzpzZWNyZXQ=\r\n\r\n";
    const QByteArray picture = get("/control/image?path=KENX", QByteArray()).body;
    // Two rounds on one socket: the second request is answered only if the server kept the
    // connection open after the first.
    for (int round = 0; round < 2; ++round) {
        socket.write(request);
        QByteArray received;
        // Reads until the received bytes end with the whole picture; five seconds of silence fails
        // the test.
        while (!received.endsWith(picture)) {
            QVERIFY2(socket.waitForReadyRead(5000), "reply incomplete");
            received += socket.readAll();
        }
        QVERIFY(received.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(received.contains("\r\nConnection: keep-alive\r\n"));
    }
    const QJsonArray requests = QJsonDocument::fromJson(control("stats")).object()["requests"].toArray();
    QCOMPARE(requests.size(), 2);
    // Both log entries carry the same connection value, so one connection served both requests.
    QCOMPARE(requests[0].toObject()["connection"], requests[1].toObject()["connection"]);
    // The log keeps the client's HTTP/1.0, although the reply itself says HTTP/1.1.
    QCOMPARE(requests[1].toObject()["version"].toString(), QString("HTTP/1.0"));
}

void RadarServerTest::needsNoCredentialsUnlessConfigured()
{
    QProcess open;
    quint16 port = 0;
    // A second server without --user and --password, misbehaving once for KABR through the command
    // line: the first request gets 503, the next gets the picture.
    QVERIFY(startServer(&open, &port, {"--misbehave", "KABR=status,code=503,count=1"}));
    const Reply spoilt = get("/graphics/nexrad/KABR", QByteArray(), QByteArray(), port);
    const Reply reply = get("/graphics/nexrad/KABR", QByteArray(), QByteArray(), port);
    // The server is killed before the checks, because a failing QCOMPARE returns at once and would
    // skip the kill.
    open.kill();
    open.waitForFinished(5000);
    QCOMPARE(spoilt.status, 503);
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body.startsWith("GIF87a"));
}

void RadarServerTest::servesANewPictureEveryRequestWhenAsked()
{
    QProcess changing;
    quint16 port = 0;
    // With this option each request gets a fresh picture, so even a matching If-Modified-Since is
    // answered in full.
    QVERIFY(startServer(&changing, &port, {"--new-picture-every-request"}));
    const Reply first = get("/graphics/nexrad/KENX", QByteArray(), QByteArray(), port);
    // Even the Last-Modified just served does not match the next picture.
    const Reply second = get("/graphics/nexrad/KENX", QByteArray(), first.lastModified, port);
    changing.kill();
    changing.waitForFinished(5000);
    QCOMPARE(first.status, 200);
    QCOMPARE(second.status, 200);
    QVERIFY(second.body.startsWith("GIF87a"));
    QVERIFY(second.body != first.body);
    QVERIFY(second.lastModified != first.lastModified);
}

void RadarServerTest::sendsInterimRepliesFirst_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("interim");
    // With no code given, the interim reply is 103 with a Link header; &code=100 chooses 100
    // Continue.
    QTest::newRow("103 by default")
        << "" << QByteArray("HTTP/1.1 103 Early Hints\r\nLink: </radar.css>; rel=preload; as=style\r\n\r\n");
    QTest::newRow("100") << "&code=100" << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
}

void RadarServerTest::sendsInterimRepliesFirst()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, interim);
    QCOMPARE(control("misbehave?path=KENX&mode=interim&count=1" + code), QByteArray("ok\n"));
    const QByteArray picture = get("/control/image?path=KENX", QByteArray()).body;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /graphics/nexrad/KENX HTTP/1.1\r\nAuthorization: Basic ZGVtbzpzZWNyZXQ=\r\n\r\n");
    QByteArray received;
    // A raw socket keeps the interim reply, which must come before the final 200 OK on the same
    // connection.
    while (!received.endsWith(picture)) {
        QVERIFY2(socket.waitForReadyRead(5000), "reply incomplete");
        received += socket.readAll();
    }
    QVERIFY2(received.startsWith(interim + "HTTP/1.1 200 OK\r\n"), received.left(200).constData());
    // The log names the misbehaviour applied to the first request.
    QCOMPARE(QJsonDocument::fromJson(control("stats")).object()["requests"].toArray()[0].toObject()["misbehaviour"],
             QJsonValue("interim"));
}

void RadarServerTest::refusesHalfATlsSetup_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a certificate without its key") << QStringList{"--tls-cert", "server.pem"};
    QTest::newRow("a key without its certificate") << QStringList{"--tls-key", "server.key"};
    // SITES.DAT exists but is not a certificate, so both options are given and the files are still
    // refused.
    QTest::newRow("files that hold no certificate") << QStringList{"--tls-cert", "SITES.DAT", "--tls-key", "SITES.DAT"};
}

void RadarServerTest::refusesHalfATlsSetup()
{
    QFETCH(QStringList, arguments);
    // Relative names are put under m_dir; server.pem and server.key are never written there, and
    // the test expects the same refusal anyway.
    for (QString &argument : arguments)
        if (!argument.startsWith("--"))
            argument = m_dir.filePath(argument);
    QProcess server;
    // startRadarServer is not used here, because the server is expected to exit instead of naming
    // a port.
    server.start(RADARSERVER_PATH, QStringList{"--sites", m_sites, "--port", "0"} + arguments);
    QVERIFY(server.waitForFinished(10000));
    // Exit code 2 and a message that starts with the program name and a --tls- option.
    QCOMPARE(server.exitCode(), 2);
    QVERIFY(server.readAllStandardError().startsWith("radarserver: --tls-"));
}

// A QCoreApplication without a GUI is enough for the network and process calls these tests make.
QTEST_GUILESS_MAIN(RadarServerTest)
#include "test_radarserver.moc"
