/*
 * Checks the words failureText gives a FetchOutcome made by FetchOutcome::network, for each
 * NetworkCause, with host radar.example.org and port 8080. Each data row pairs a cause and an
 * optional detail with the expected words. Some causes name the host and port, some pass the
 * detail on, certificate causes get a "certificate: " prefix, and the rest have fixed words. Every
 * such outcome must also report failed().
 */
#include "retrieval/FetchOutcome.h"

#include <QtTest>

using namespace stormtap;

// Lets NetworkCause be a QTest data column and a QFETCH type.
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
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("words");
    // A server that cannot be found or reached is named, so that a typing error shows.
    QTest::newRow("refused") << NetworkCause::Refused << "" << "refused radar.example.org:8080";
    QTest::newRow("unknown host") << NetworkCause::UnknownHost << "" << "unknown host radar.example.org:8080";
    // For Unreachable the detail is the whole text; the host and port are left out.
    QTest::newRow("unreachable: the system's words")
        << NetworkCause::Unreachable << "No route to host" << "No route to host";
    QTest::newRow("timed out") << NetworkCause::TimedOut << "" << "timed out";
    QTest::newRow("closed") << NetworkCause::Closed << "" << "closed";
    QTest::newRow("bad reply") << NetworkCause::BadReply << "" << "bad reply";
    QTest::newRow("cut short") << NetworkCause::CutShort << "" << "cut short";
    QTest::newRow("not trusted") << NetworkCause::CertificateNotTrusted << "" << "certificate: not trusted";
    QTest::newRow("wrong host") << NetworkCause::CertificateWrongHost << "" << "certificate: wrong host name";
    QTest::newRow("expired") << NetworkCause::CertificateExpired << "" << "certificate: expired";
    QTest::newRow("not yet valid") << NetworkCause::CertificateNotYetValid << "" << "certificate: not yet valid";
    // CertificateOther puts the "certificate: " prefix in front of the detail.
    QTest::newRow("another certificate problem: the library's words")
        << NetworkCause::CertificateOther << "unsupported certificate purpose"
        << "certificate: unsupported certificate purpose";
    QTest::newRow("trusted certificates unreadable")
        << NetworkCause::TrustedCertificatesUnreadable << ""
        << "certificate: the trusted certificates cannot be read";
    QTest::newRow("cannot start") << NetworkCause::CannotStart << "" << "cannot start the request";
    QTest::newRow("anything else: the library's words") << NetworkCause::Other << "SSL connect error"
                                                        << "SSL connect error";
}

void TestFetchOutcome::networkCausesHaveTheirWords()
{
    QFETCH(NetworkCause, cause);
    QFETCH(QString, detail);
    QFETCH(QString, words);
    // Every row gets the same host and port, so each row's words show whether its cause uses them,
    // the detail, or neither.
    const FetchOutcome outcome = FetchOutcome::network(cause, "radar.example.org", 8080, detail);
    QVERIFY(outcome.failed());
    QCOMPARE(failureText(outcome), words);
}

QTEST_GUILESS_MAIN(TestFetchOutcome)
#include "test_fetch_outcome.moc"
