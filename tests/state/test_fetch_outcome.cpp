/*
 * Checks that each NetworkCause, handed to FetchOutcome::network with a host, a port and an
 * optional detail, comes out of failureText as the expected status-line words. The _data slot
 * builds one row per cause, or per cause and detail, and the test slot builds each outcome for the
 * same server, radar.example.org on port 8080. The rows show which causes name the server as
 * "host:port", which ones pass the detail through verbatim, and which ones ignore the server
 * entirely.
 */
#include "state/FetchOutcome.h"

#include <QtTest>

using namespace stormtap;

// QTest::addColumn<NetworkCause> and QFETCH need NetworkCause to be a registered metatype; without
// this declaration the rows would not compile.
Q_DECLARE_METATYPE(NetworkCause)

// The words a status line gives each network cause: made from the value in
// one place, never read back.
class TestFetchOutcome : public QObject {
    Q_OBJECT
private slots:
    void networkCausesHaveTheirWords_data();
    void networkCausesHaveTheirWords();
};

void TestFetchOutcome::networkCausesHaveTheirWords_data()
{
    QTest::addColumn<NetworkCause>("cause");
    // The detail is empty in most rows; only the causes whose text depends on it are given one.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("words");
    // A server that cannot be found or reached is named, so that a typing error shows.
    QTest::newRow("refused") << NetworkCause::Refused << ""
                             << "refused radar.example.org:8080";
    QTest::newRow("unknown host") << NetworkCause::UnknownHost << ""
                                  << "unknown host radar.example.org:8080";
    // Unreachable takes the system's words verbatim and names no server, so the row's detail and
    // words are the same string.
    QTest::newRow("unreachable: the system's words") << NetworkCause::Unreachable << "No route to host"
                                                     << "No route to host";
    // These causes are fixed phrases; neither the host nor the port appears in them.
    QTest::newRow("timed out") << NetworkCause::TimedOut << ""
                               << "timed out";
    QTest::newRow("closed") << NetworkCause::Closed << ""
                            << "closed";
    QTest::newRow("bad reply") << NetworkCause::BadReply << ""
                               << "bad reply";
    QTest::newRow("cut short") << NetworkCause::CutShort << ""
                               << "cut short";
    QTest::newRow("header too long") << NetworkCause::HeaderTooLong << ""
                                     << "header too long";
    QTest::newRow("https to plain HTTP") << NetworkCause::NotHttps << ""
                                         << "the server does not speak HTTPS";
    QTest::newRow("http to TLS") << NetworkCause::SpeaksHttps << ""
                                 << "the server speaks HTTPS: use https://";
    QTest::newRow("old TLS") << NetworkCause::OldTls << ""
                             << "the server offers only TLS 1.0/1.1";
    // A certificate failure names the server tried and how to go on.
    QTest::newRow("not trusted") << NetworkCause::CertificateNotTrusted << ""
                                 << "certificate of radar.example.org:8080: not trusted; trust comes from the "
                                    "system store, SSL_CERT_FILE or SSL_CERT_DIR";
    // With an empty detail the wrong-host text ends at "wrong host name"; the next row shows that
    // a non-empty detail adds "; it is for" followed by the certificate's names.
    QTest::newRow("wrong host, the names unknown") << NetworkCause::CertificateWrongHost << ""
                                                   << "certificate of radar.example.org:8080: wrong host name";
    QTest::newRow("wrong host, with the certificate's names")
        << NetworkCause::CertificateWrongHost << "www.example.org, example.org"
        << "certificate of radar.example.org:8080: wrong host name; it is for www.example.org, example.org";
    QTest::newRow("expired") << NetworkCause::CertificateExpired << ""
                             << "certificate of radar.example.org:8080: expired";
    QTest::newRow("not yet valid") << NetworkCause::CertificateNotYetValid << ""
                                   << "certificate of radar.example.org:8080: not yet valid";
    QTest::newRow("another certificate problem: the library's words")
        << NetworkCause::CertificateOther << "unsupported certificate purpose"
        << "certificate of radar.example.org:8080: unsupported certificate purpose";
    // A problem with the trusted-certificate store is prefixed with "certificate: " and no server,
    // since it does not depend on which server was tried.
    QTest::newRow("trusted certificates that are no file")
        << NetworkCause::TrustedCertificatesNotAFile << "SSL_CERT_FILE (/tmp/fifo) is a FIFO, not a file"
        << "certificate: SSL_CERT_FILE (/tmp/fifo) is a FIFO, not a file";
    QTest::newRow("trusted certificates unreadable") << NetworkCause::TrustedCertificatesUnreadable << ""
                                                     << "certificate: the trusted certificates cannot be read";
    QTest::newRow("cannot start") << NetworkCause::CannotStart << ""
                                  << "cannot start the request";
    // A cause with no words of its own falls back to the detail verbatim, with nothing added.
    QTest::newRow("anything else: the library's words") << NetworkCause::Other << "SSL connect error"
                                                        << "SSL connect error";
}

void TestFetchOutcome::networkCausesHaveTheirWords()
{
    QFETCH(NetworkCause, cause);
    QFETCH(QString, detail);
    QFETCH(QString, words);
    // The host and port are passed separately; the expected rows show them joined as
    // "radar.example.org:8080".
    const FetchOutcome outcome = FetchOutcome::network(cause, "radar.example.org", 8080, detail);
    // Every cause in the table, including Other, must count as a failure before its text is
    // compared.
    QVERIFY(outcome.failed());
    QCOMPARE(failureText(outcome), words);
}

QTEST_GUILESS_MAIN(TestFetchOutcome)
#include "test_fetch_outcome.moc"
