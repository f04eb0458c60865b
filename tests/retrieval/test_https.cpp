#include "FakeClock.h"
#include "OneRoundSettings.h"
#include "RadarServer.h"
#include "RecordingDisplay.h"
#include "RunToEnd.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "retrieval/RetrievalCycle.h"

#include <QDir>
#include <QTcpServer>
#include <QtTest>

using namespace stormtap;

namespace {

// One run of one round over the entries `paths` against `server`.
struct Rig {
    explicit Rig(const QString &server, int port) : file(oneRoundSettings(server, port, images.path()))
    {
        cycle.onFetchEnded = [this](qint16, const FetchOutcome &outcome) { outcomes << outcome; };
    }
    void load()
    {
        state.settings = file;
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
    RetrievalCycle cycle{state, clock, display, [this] { load(); }};
    QList<FetchOutcome> outcomes;
};

// Trust in the test's authority as other OpenSSL programs take it: a file of
// certificates, or a folder of them under their hash names.
void trust(const QString &variable, const QString &path)
{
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

private:
    bool startTls(RadarServer &server, const TestCertificates::Pair &pair)
    {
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
    rehash.start(QStandardPaths::findExecutable("openssl"), {"rehash", m_hashedFolder});
    QVERIFY(rehash.waitForFinished(30000) && rehash.exitCode() == 0);
}

void TestHttps::fetchOverHttpsStoresThePicture_data()
{
    QTest::addColumn<QString>("server"); // %port: the radar server's
    QTest::addColumn<bool>("portSettingIsTheServers");
    QTest::addColumn<QString>("trustedThrough");
    QTest::newRow("port in the field wins over 80") << "https://127.0.0.1:%port" << false << "SSL_CERT_FILE";
    QTest::newRow("port from the Port setting") << "https://127.0.0.1" << true << "SSL_CERT_FILE";
    QTest::newRow("authority in a folder") << "https://127.0.0.1:%port" << false << "SSL_CERT_DIR";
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

    QCOMPARE(rig.display.lines.value(0), "KENX ... " + radar.stats().value("lastModified").toString() + " -  #1");
    QCOMPARE(rig.files(), QStringList{"KENX1.gif"});
    QCOMPARE(readFile(rig.images.filePath("KENX1.gif")), radar.image("KENX"));
    const QJsonArray log = radar.requests();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].toObject().value("Authorization").toString(), "Basic " + QByteArray("demo:secret").toBase64());
}

void TestHttps::certificateThatDoesNotVerifyFails_data()
{
    QTest::addColumn<QString>("altName");
    QTest::addColumn<bool>("selfSigned");
    QTest::addColumn<QString>("line");
    QTest::newRow("signed by nobody we trust") << "IP:127.0.0.1" << true << "KENX -- Failed certificate: not trusted";
    QTest::newRow("made for another host")
        << "DNS:radar.example.org" << false << "KENX -- Failed certificate: wrong host name";
}

void TestHttps::certificateThatDoesNotVerifyFails()
{
    QFETCH(QString, altName);
    QFETCH(bool, selfSigned);
    QFETCH(QString, line);
    const TestCertificates::Pair pair = m_certificates.makeServer("doubtful", altName, selfSigned);
    QVERIFY2(!pair.key.isEmpty(), qPrintable(m_certificates.error));
    RadarServer radar;
    QVERIFY(startTls(radar, pair));
    trust("SSL_CERT_FILE", m_certificates.authority());

    Rig rig(QStringLiteral("https://127.0.0.1:%1").arg(radar.port), 80);
    rig.paths = {"KENX", "KFFC"};
    runToEnd(rig.cycle);

    QCOMPARE(rig.outcomes.size(), 2);
    QCOMPARE(rig.outcomes[0].kind, FetchOutcome::Network);
    QCOMPARE(rig.display.lines.value(0), line);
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
    QCOMPARE(radar.control(QStringLiteral("misbehave?path=*&mode=interim&code=%1").arg(interim)), QByteArray("ok\n"));

    Rig rig(QString(secure ? "https://" : "") + "127.0.0.1:" + QString::number(radar.port), 80);
    rig.paths = {"KENX", "KFFC"};
    runToEnd(rig.cycle);

    const QString lastModified = radar.stats().value("lastModified").toString();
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
    QTest::newRow("unknown host") << "no-such-host.invalid"
                                  << "KENX -- Failed unknown host no-such-host.invalid:%port";
}

void TestHttps::unreachableServerIsNamed()
{
    QFETCH(QString, server);
    QFETCH(QString, line);
    quint16 closedPort = 0;
    {
        QTcpServer probe; // a port that was free a moment ago
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    Rig rig(server, closedPort);
    runToEnd(rig.cycle);
    QCOMPARE(rig.display.lines.value(0), QString(line).replace("%port", QString::number(closedPort)));
}

QTEST_GUILESS_MAIN(TestHttps)
#include "test_https.moc"
