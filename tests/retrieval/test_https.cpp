/*
 * Runs one round of RetrievalCycle against test radar servers over http and https, and checks the
 * window's lines, the image folder and each server's request log. The Rig loads State from its
 * Settings and its list of paths, one selection per path. Each test starts its own RadarServer,
 * with a certificate from TestCertificates when it speaks TLS. Trust in the test authority comes
 * from SSL_CERT_FILE or SSL_CERT_DIR, set by trust before a run and cleared by cleanup after every
 * test. Other tests cover interim replies, unreachable servers, protocol mismatches,
 * trusted-certificate paths that are not a usable file or folder, and keeping the password from
 * servers other than the WWW Server.
 */
#include "FakeClock.h"
#include "OneRoundSettings.h"
#include "RadarServer.h"
#include "RecordingDisplay.h"
#include "RunToEnd.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "http/TrustedCertificates.h"
#include "retrieval/RetrievalCycle.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <sys/stat.h>

using namespace stormtap;

namespace {

// One run of one round over the entries `paths` against `server`.
struct Rig {
    // images is declared before file, so its temporary folder exists when oneRoundSettings takes
    // its path.
    explicit Rig(const QString &server, int port) : file(oneRoundSettings(server, port, images.path()))
    {
        display.listenTo(cycle);
        display.onEntryEnded = [this](qint16, const FetchOutcome &outcome) { outcomes << outcome; };
    }
    void load()
    {
        state.settings = file;
        // One selection per path, from index 1. The cycle calls load, so a test can replace paths
        // after building the Rig and before runToEnd.
        state.EntryCount = qint16(paths.size());
        for (int i = 0; i < paths.size(); ++i)
            state.Selections[i + 1] = SelectionEntry{paths[i], QString(), 1, "Site " + paths[i]};
    }
    QStringList files() const { return QDir(images.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir images; // before `file`, which names it
    Settings file;
    QStringList paths{"KENX"};
    State state;
    FakeClock clock;
    RecordingDisplay display;
    RetrievalCycle cycle{state, clock, [this] { load(); }};
    QList<FetchOutcome> outcomes;
};

// Trust in the test's authority as other OpenSSL programs take it: a file of
// certificates, or a folder of them under their hash names.
void trust(const QString &variable, const QString &path)
{
    // Both variables are cleared first, so only the row's variable is in force. An empty variable
    // just clears both, which is all cleanup needs.
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
    if (!variable.isEmpty())
        qputenv(variable.toLatin1(), QFile::encodeName(path));
}

} // namespace

class TestHttps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { trust(QString(), QString()); }

    void fetchOverHttpsStoresThePicture_data();
    void fetchOverHttpsStoresThePicture();
    void certificateThatDoesNotVerifyFails_data();
    void certificateThatDoesNotVerifyFails();
    void interimRepliesArePassedOver_data();
    void interimRepliesArePassedOver();
    void unreachableServerIsNamed_data();
    void unreachableServerIsNamed();
    void protocolMismatchesAreNamed_data();
    void protocolMismatchesAreNamed();
    void trustedCertificatesThatAreNoFileAreRefused_data();
    void trustedCertificatesThatAreNoFileAreRefused();
    void trustedCertificatesAreNamedForWhatTheyAre_data();
    void trustedCertificatesAreNamedForWhatTheyAre();
    void fullAddressOnAnotherServerGetsNoPassword_data();
    void fullAddressOnAnotherServerGetsNoPassword();
    void fullAddressesWithTheSamePrefixAreRefused();

private:
    bool startTls(RadarServer &server, const TestCertificates::Pair &pair)
    {
        // The user name and password match what oneRoundSettings puts in the Settings, so the
        // run's Authorization is accepted.
        server.scheme = "https";
        return server.start(
            {"--user", "demo", "--password", "secret", "--tls-cert", pair.certificate, "--tls-key", pair.key});
    }

    TestCertificates m_certificates;
    QString m_hashedFolder; // the authority under its hash name, as SSL_CERT_DIR wants it
};

void TestHttps::initTestCase()
{
    QVERIFY2(m_certificates.makeAuthority(), qPrintable(m_certificates.error));
    m_hashedFolder = m_certificates.path("trusted");
    QVERIFY(QDir().mkpath(m_hashedFolder));
    QVERIFY(QFile::copy(m_certificates.authority(), m_hashedFolder + "/authority.pem"));
    QProcess rehash;
    // openssl rehash makes the hash-named entries that SSL_CERT_DIR lookups need; without them the
    // folder row could not verify the server.
    rehash.start(QStandardPaths::findExecutable("openssl"), {"rehash", m_hashedFolder});
    // Waits up to 30 seconds; a missing openssl or a failed rehash stops the whole test case here.
    QVERIFY(rehash.waitForFinished(30000) && rehash.exitCode() == 0);
}

void TestHttps::fetchOverHttpsStoresThePicture_data()
{
    QTest::addColumn<QString>("server"); // %port: the radar server's
    QTest::addColumn<bool>("portSettingIsTheServers");
    QTest::addColumn<QString>("trustedThrough");
    // The Port setting is 80 here, so a stored picture shows that the port in the address is the
    // one used.
    QTest::newRow("port in the field wins over 80") << "https://127.0.0.1:%port" << false << "SSL_CERT_FILE";
    // The address has no port, so the run must use the Port setting, here the server's real port.
    QTest::newRow("port from the Port setting") << "https://127.0.0.1" << true << "SSL_CERT_FILE";
    QTest::newRow("authority in a folder") << "https://127.0.0.1:%port" << false << "SSL_CERT_DIR";
    // The scheme is matched regardless of case, and the trailing slash does not change the paths
    // asked for.
    QTest::newRow("capitals and a trailing slash") << "HTTPS://127.0.0.1:%port/" << false << "SSL_CERT_FILE";
}

void TestHttps::fetchOverHttpsStoresThePicture()
{
    QFETCH(QString, server);
    QFETCH(bool, portSettingIsTheServers);
    QFETCH(QString, trustedThrough);
    const TestCertificates::Pair pair = m_certificates.makeServer("local", "IP:127.0.0.1");
    QVERIFY2(!pair.key.isEmpty(), qPrintable(m_certificates.error));
    RadarServer radar;
    QVERIFY(startTls(radar, pair));
    trust(trustedThrough,
          trustedThrough == QLatin1String("SSL_CERT_DIR") ? m_hashedFolder : m_certificates.authority());

    Rig rig(QString(server).replace("%port", QString::number(radar.port)), portSettingIsTheServers ? radar.port : 80);
    runToEnd(rig.cycle);

    // "#1" is the first sequential name; the stored file below is KENX1.gif.
    QCOMPARE(rig.display.lines.value(0), "KENX ... " + radar.stats().value("lastModified").toString() + " -  #1");
    QCOMPARE(rig.files(), QStringList{"KENX1.gif"});
    QCOMPARE(readFile(rig.images.filePath("KENX1.gif")), radar.image("KENX"));
    const QJsonArray log = radar.requests();
    // One request, carrying HTTP Basic authentication: the base64 of "demo:secret".
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].toObject().value("Authorization").toString(), "Basic " + QByteArray("demo:secret").toBase64());
}

void TestHttps::certificateThatDoesNotVerifyFails_data()
{
    QTest::addColumn<QString>("altName");
    QTest::addColumn<bool>("selfSigned");
    QTest::addColumn<QString>("line");
    // A self-signed certificate, not signed by the authority that SSL_CERT_FILE trusts.
    QTest::newRow("signed by nobody we trust")
        << "IP:127.0.0.1" << true
        << "KENX -- Failed certificate of 127.0.0.1:%port: not trusted; trust comes from the system store, "
           "SSL_CERT_FILE or SSL_CERT_DIR";
    // Signed by the trusted authority, but only for other host names; the line lists them.
    QTest::newRow("made for another host")
        << "DNS:radar.example.org,DNS:radar2.example.org" << false
        << "KENX -- Failed certificate of 127.0.0.1:%port: wrong host name; it is for radar.example.org, "
           "radar2.example.org";
    QTest::newRow("an IP address in the common name only")
        << "" << false
        << "KENX -- Failed certificate of 127.0.0.1:%port: wrong host name; it is for 127.0.0.1 (common name only)";
}

void TestHttps::certificateThatDoesNotVerifyFails()
{
    QFETCH(QString, altName);
    QFETCH(bool, selfSigned);
    QFETCH(QString, line);
    const TestCertificates::Pair pair =
        m_certificates.makeServer(altName.isEmpty() ? "127.0.0.1" : "doubtful", altName, selfSigned);
    QVERIFY2(!pair.key.isEmpty(), qPrintable(m_certificates.error));
    RadarServer radar;
    QVERIFY(startTls(radar, pair));
    trust("SSL_CERT_FILE", m_certificates.authority());

    Rig rig(QStringLiteral("https://127.0.0.1:%1").arg(radar.port), 80);
    // Two entries: the certificate failure appears on each one's line, not only the first.
    rig.paths = {"KENX", "KFFC"};
    runToEnd(rig.cycle);

    QCOMPARE(rig.outcomes.size(), 2);
    QCOMPARE(rig.outcomes[0].kind, FetchOutcome::Network);
    line.replace("%port", QString::number(radar.port));
    QCOMPARE(rig.display.lines.value(0), line);
    // The second line is the first with the entry's name swapped, so both entries fail in the same
    // words.
    QCOMPARE(rig.display.lines.value(1), QString(line).replace("KENX", "KFFC"));
    QCOMPARE(rig.files(), QStringList());
    // No request reached the server: neither the user name nor the password left.
    QCOMPARE(radar.requests(), QJsonArray());
}

void TestHttps::interimRepliesArePassedOver_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<int>("interim");
    QTest::newRow("100 Continue") << false << 100;
    QTest::newRow("103 Early Hints") << false << 103;
    QTest::newRow("103 Early Hints over https") << true << 103;
}

void TestHttps::interimRepliesArePassedOver()
{
    QFETCH(bool, secure);
    QFETCH(int, interim);
    const TestCertificates::Pair pair = m_certificates.makeServer("local", "IP:127.0.0.1");
    RadarServer radar;
    QVERIFY(secure ? startTls(radar, pair) : radar.start());
    trust("SSL_CERT_FILE", m_certificates.authority());
    // The interim misbehaviour is asked for with path=*; the check on log[1] shows the second
    // request got it too.
    QCOMPARE(radar.control(QStringLiteral("misbehave?path=*&mode=interim&code=%1").arg(interim)), QByteArray("ok\n"));

    Rig rig(QString(secure ? "https://" : "") + "127.0.0.1:" + QString::number(radar.port), 80);
    rig.paths = {"KENX", "KFFC"};
    runToEnd(rig.cycle);

    const QString lastModified = radar.stats().value("lastModified").toString();
    // Both lines show a stored picture: the interim reply before the final one changed nothing.
    QCOMPARE(rig.display.lines,
             (QStringList{"KENX ... " + lastModified + " -  #1", "KFFC ... " + lastModified + " -  #1"}));
    QCOMPARE(readFile(rig.images.filePath("KENX1.gif")), radar.image("KENX"));
    QCOMPARE(readFile(rig.images.filePath("KFFC1.gif")), radar.image("KFFC"));
    const QJsonArray log = radar.requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[1].toObject().value("misbehaviour").toString(), QStringLiteral("interim"));
}

void TestHttps::unreachableServerIsNamed_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("line"); // %port: a port nobody listens on
    QTest::newRow("refused over http") << "http://127.0.0.1/"
                                       << "KENX -- Failed refused 127.0.0.1:%port";
    QTest::newRow("refused over https") << "https://127.0.0.1"
                                        << "KENX -- Failed refused 127.0.0.1:%port";
    // Names under .invalid never resolve, so this row always gets an unknown host.
    QTest::newRow("unknown host") << "no-such-host.invalid"
                                  << "KENX -- Failed unknown host no-such-host.invalid:%port";
}

void TestHttps::unreachableServerIsNamed()
{
    QFETCH(QString, server);
    QFETCH(QString, line);
    quint16 closedPort = 0;
    {
        // The listener closes at the end of the block, so connecting to its port is refused.
        QTcpServer probe; // a port that was free a moment ago
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // closedPort goes in as the Port setting; none of the addresses carries a port of its own, so
    // the line names this one.
    Rig rig(server, closedPort);
    runToEnd(rig.cycle);
    QCOMPARE(rig.display.lines.value(0), QString(line).replace("%port", QString::number(closedPort)));
}

void TestHttps::protocolMismatchesAreNamed_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("words");
    QTest::newRow("https to a plain server that refuses the hello") << "https"
                                                                    << "plain"
                                                                    << "the server does not speak HTTPS";
    QTest::newRow("https to a plain server that waits for more") << "https"
                                                                 << "silent"
                                                                 << "the server does not speak HTTPS";
    QTest::newRow("http to a TLS server") << "http"
                                          << "tls"
                                          << "the server speaks HTTPS: use https://";
    QTest::newRow("https to a server of TLS 1.0/1.1 only, refusing") << "https"
                                                                     << "old tls"
                                                                     << "the server offers only TLS 1.0/1.1";
    QTest::newRow("https to a server of TLS 1.0/1.1 only, answering") << "https"
                                                                      << "old hello"
                                                                      << "the server offers only TLS 1.0/1.1";
}

// Each recognised long before the 60-second reply limit, which the fake clock
// never lets pass here: the outcome itself says how it ended.
void TestHttps::protocolMismatchesAreNamed()
{
    QFETCH(QString, scheme);
    QFETCH(QString, server);
    QFETCH(QString, words);
    trust("SSL_CERT_FILE", m_certificates.authority());
    RadarServer radar;
    QTcpServer raw;
    quint16 port = 0;
    if (server == QLatin1String("plain")) {
        QVERIFY(radar.start());
        port = radar.port;
    } else if (server == QLatin1String("tls")) {
        QVERIFY(startTls(radar, m_certificates.makeServer("local", "IP:127.0.0.1")));
        port = radar.port;
    } else {
        // A server of TLS 1.0/1.1 only answers a hello of TLS 1.2 and later with a
        // protocol-version alert, or with a hello of its own version; a silent
        // one accepts and says nothing.
        QByteArray answer;
        if (server == QLatin1String("old tls")) {
            // A fixed record written back whatever the client sent.
            answer = QByteArray("\x15\x03\x02\x00\x02\x02\x46", 7);
        } else if (server == QLatin1String("old hello")) {
            // version 1.1, a random, no session, a cipher, no compression
            const QByteArray body =
                QByteArray("\x03\x02", 2) + QByteArray(32, '\x11') + QByteArray("\x00\x00\x2f\x00", 4);
            // Each length byte is taken from the size it covers: the body is 2 + 32 + 4 = 38
            // bytes, and the message wrapping it is 4 + 38 = 42.
            const QByteArray message = QByteArray("\x02\x00\x00", 3) + char(body.size()) + body;
            answer = QByteArray("\x16\x03\x02\x00", 4) + char(message.size()) + message;
        }
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        // Every connection gets the same answer each time data arrives. For the silent server the
        // answer is empty, so nothing is written and the socket stays open.
        connect(&raw, &QTcpServer::newConnection, &raw, [&raw, answer] {
            // The socket is a child of raw, so it is deleted with raw at the end of the test.
            QTcpSocket *socket = raw.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                socket->readAll();
                socket->write(answer);
            });
        });
        port = raw.serverPort();
    }
    // The address carries the port, so the Port setting of 80 is not used.
    Rig rig(scheme + "://127.0.0.1:" + QString::number(port), 80);
    runToEnd(rig.cycle);
    QCOMPARE(rig.outcomes.size(), 1);
    // The words come from how the exchange went, not from a timeout.
    QCOMPARE(rig.display.lines.value(0), "KENX -- Failed " + words);
    if (server != QLatin1String("raw"))
        QCOMPARE(rig.files(), QStringList());
}

void TestHttps::trustedCertificatesThatAreNoFileAreRefused_data()
{
    QTest::addColumn<QString>("variable");
    // Only the third row checks the folder before the FIFO is made in it.
    QTest::addColumn<bool>("foundGoodBefore"); // the folder was looked at before the FIFO came
    QTest::newRow("the file") << "SSL_CERT_FILE" << false;
    QTest::newRow("an entry of the folder") << "SSL_CERT_DIR" << false;
    QTest::newRow("an entry added to a folder found good") << "SSL_CERT_DIR" << true;
}

// A FIFO would block the one thread inside the TLS library for good.
void TestHttps::trustedCertificatesThatAreNoFileAreRefused()
{
    QFETCH(QString, variable);
    QFETCH(bool, foundGoodBefore);
    QTemporaryDir dir;
    const bool inFolder = variable == QLatin1String("SSL_CERT_DIR");
    // In the folder the FIFO gets a hash-style name, so it is looked up as one of the folder's
    // entries.
    const QString fifo = dir.filePath(inFolder ? "0a1b2c3d.0" : "ca.pem");
    if (foundGoodBefore)
        QVERIFY(!unusableTrustedCertificates(TrustedCertificates{QByteArray(), QFile::encodeName(dir.path())}));
    // A FIFO that nobody writes to; anything opening it for reading would wait.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    RadarServer radar;
    QVERIFY(startTls(radar, m_certificates.makeServer("local", "IP:127.0.0.1")));
    // After the openssl command, which would block on it too.
    trust(variable, inFolder ? dir.path() : fifo);
    Rig rig(QStringLiteral("https://127.0.0.1:%1").arg(radar.port), 80);
    runToEnd(rig.cycle);
    QCOMPARE(rig.display.lines.value(0),
             "KENX -- Failed certificate: " + variable + " (" + fifo + ") is a FIFO, not a file");
    // No request left: the refusal comes before any connection sends the user name or the
    // password.
    QCOMPARE(radar.requests(), QJsonArray());
}

void TestHttps::trustedCertificatesAreNamedForWhatTheyAre_data()
{
    QTest::addColumn<QString>("variable");
    // "small" is a short file that is not a whole certificate; only its type and size matter here.
    QTest::addColumn<QString>("kind"); // what the test makes: fifo, device, huge, file, folder, small
    QTest::addColumn<QString>("said"); // empty: handed on to the TLS library
    QTest::newRow("file: a FIFO") << "SSL_CERT_FILE"
                                  << "fifo"
                                  << "is a FIFO, not a file";
    QTest::newRow("file: a device") << "SSL_CERT_FILE"
                                    << "device"
                                    << "is a device, not a file";
    QTest::newRow("file: 200 MiB") << "SSL_CERT_FILE"
                                   << "huge"
                                   << "is 200 MiB, more than a list of trusted certificates can be (4 MiB)";
    QTest::newRow("file: a folder") << "SSL_CERT_FILE"
                                    << "folder"
                                    << "is a folder, not a file";
    QTest::newRow("file: a small file") << "SSL_CERT_FILE"
                                        << "small"
                                        << "";
    QTest::newRow("folder: a FIFO") << "SSL_CERT_DIR"
                                    << "fifo"
                                    << "is a FIFO, not a folder";
    QTest::newRow("folder: a device") << "SSL_CERT_DIR"
                                      << "device"
                                      << "is a device, not a folder";
    QTest::newRow("folder: a file") << "SSL_CERT_DIR"
                                    << "small"
                                    << "is a file, not a folder";
    QTest::newRow("folder: 200 MiB entry") << "SSL_CERT_DIR/0a1b2c3d.0"
                                           << "huge"
                                           << "is 200 MiB, more than a list of trusted certificates can be (4 MiB)";
    QTest::newRow("folder: a folder") << "SSL_CERT_DIR"
                                      << "folder"
                                      << "";
}

// Each is named as what it is, so that the line says what to change.
void TestHttps::trustedCertificatesAreNamedForWhatTheyAre()
{
    QFETCH(QString, variable);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const bool entry = variable.contains('/');
    // An entry row puts its object at a hash-style name inside the folder; other rows use the name
    // "trusted".
    QString path = entry ? dir.filePath("0a1b2c3d.0") : dir.filePath("trusted");
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        // A device that every Linux system has; no temporary file is made.
        path = QStringLiteral("/dev/null"); // there on every Linux system
    } else if (kind == "huge") {
        QFile file(path);
        // 200 << 20 bytes is 209715200, that is 200 MiB; resize makes the file that long without
        // writing the bytes.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(200) << 20)); // sparse: nothing written
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("trusted"));
    } else {
        // Some PEM text, enough for a small regular file; the content is left to the TLS library.
        writeFile(path, "-----BEGIN CERTIFICATE-----\n");
    }
    // For an entry the variable names the folder, while the expected message names the entry
    // itself.
    const QString named = entry ? dir.path() : path;
    const bool inFolder = variable.startsWith("SSL_CERT_DIR");
    // TrustedCertificates takes a file then a folder; exactly one of the two is set, as the
    // variable says.
    const TrustedCertificates trusted{inFolder ? QByteArray() : QFile::encodeName(named),
                                      inFolder ? QFile::encodeName(named) : QByteArray()};
    const std::optional<QString> problem = unusableTrustedCertificates(trusted);
    if (said.isEmpty()) {
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
        return;
    }
    QVERIFY(problem);
    // The expected form: the variable, the path in parentheses, then what the path is.
    QCOMPARE(*problem, QStringLiteral("%1 (%2) %3").arg(inFolder ? "SSL_CERT_DIR" : "SSL_CERT_FILE", path, said));
}

void TestHttps::fullAddressOnAnotherServerGetsNoPassword_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QString>("host");
    QTest::newRow("another port over http") << false << "127.0.0.1";
    QTest::newRow("another host name over http") << false << "localhost";
    QTest::newRow("another port over https") << true << "127.0.0.1";
}

// The WWW Server asks for a password; the other server is asked for the very
// picture the address names, and never sees the user name or the password.
void TestHttps::fullAddressOnAnotherServerGetsNoPassword()
{
    QFETCH(bool, secure);
    QFETCH(QString, host);
    RadarServer home, other;
    QVERIFY(home.start());
    trust("SSL_CERT_FILE", m_certificates.authority());
    if (secure) {
        const TestCertificates::Pair pair = m_certificates.makeServer("other", "IP:127.0.0.1");
        other.scheme = "https";
        QVERIFY(other.start({"--tls-cert", pair.certificate, "--tls-key", pair.key}));
    } else {
        QVERIFY(other.start({}));
    }
    const QString address =
        QStringLiteral("%1://%2:%3/graphics/nexrad/KFFCanbv.gif").arg(other.scheme, host).arg(other.port);
    Rig rig("127.0.0.1", home.port);
    // The third path is a full address on the home server's own host and port, so it is treated as
    // the WWW Server's and gets the password.
    rig.paths = {"KENX", address, QStringLiteral("http://127.0.0.1:%1/graphics/nexrad/KABR").arg(home.port)};
    runToEnd(rig.cycle);

    // All three entries are stored, each under its own sequential name.
    QCOMPARE(rig.files(), (QStringList{"KABR1.gif", "KENX1.gif", "KFFCanb1.gif"}));
    QCOMPARE(readFile(rig.images.filePath("KFFCanb1.gif")), other.image("KFFCanbv.gif"));
    QCOMPARE(readFile(rig.images.filePath("KABR1.gif")), home.image("KABR"));
    const QJsonArray asked = other.requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].toObject().value("target").toString(), "/graphics/nexrad/KFFCanbv.gif");
    // The other server got its one request without any Authorization header.
    QVERIFY(asked[0].toObject().value("Authorization").isNull());
    // The WWW Server's own host and port, written out in full, still get them.
    const QJsonArray home_asked = home.requests();
    // Two requests reached home: KENX and the full address of KABR.
    QCOMPARE(home_asked.size(), 2);
    for (const auto &request : home_asked)
        QCOMPARE(request.toObject().value("Authorization").toString(), "Basic " + QByteArray("demo:secret").toBase64());
}

void TestHttps::fullAddressesWithTheSamePrefixAreRefused()
{
    RadarServer home;
    QVERIFY(home.start());
    const QString address = QStringLiteral("http://localhost:%1/other/KENX").arg(home.port);
    Rig rig("127.0.0.1", home.port);
    rig.paths = {"KENX", address, "KABR"};
    runToEnd(rig.cycle);
    // Both entries fail, and each line names the other.
    QCOMPARE(rig.display.lines.value(0), "KENX -- Failed the same file prefix as " + address + ": change one of them");
    QCOMPARE(rig.display.lines.value(1), "KENX -- Failed the same file prefix as KENX: change one of them");
    // Only KABR is stored, and it alone was asked for, so a clash of prefixes stops the fetch
    // before any request.
    QCOMPARE(rig.files(), QStringList{"KABR1.gif"});
    QCOMPARE(home.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestHttps)
#include "test_https.moc"
