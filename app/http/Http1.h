#pragma once

#include "CurlSession.h"
#include "HttpRequest.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace stormtap {

// The HTTP client component: one GET at a time, its progress and its end told on
// the UI thread. Redirects end the request as their status, never followed.
// https URLs are verified against the system's trusted certificates
// (SSL_CERT_FILE and SSL_CERT_DIR name others).
class HTTP1 : public QObject, private CurlSession::Transfer {
    Q_OBJECT
public:
    // Its requests go over `session`'s connections, which it shares with the
    // session's other clients; the session outlives it.
    explicit HTTP1(CurlSession &session, QObject *parent = nullptr);
    ~HTTP1() override;

    // What is read from the network at a time before it is handed on: the
    // memory a fast server's reply takes in flight.
    static constexpr long ReadBufferBytes = 64 * 1024;
    // How long a TLS handshake may go without a record from the server.
    static constexpr int HandshakeSilenceMs = 5000;
    // All header lines of one reply together, 1xx ones included.
    static constexpr qint64 HeaderBytes = 64 * 1024;
    // What is read of an error reply's body before its connection is cut.
    static constexpr qint64 FailureBodyBytes = 64 * 1024;

    // Action 1: starts the request; anything still running is stopped first.
    // It ends with ended(), from the event loop, never inside start().
    void start(const HttpRequest &request);
    // Action 0: stops the request in progress and closes its connection at once.
    // Nothing of it is told after.
    void stop();
    bool busy() const { return m_active; }

    // On, a round's requests may share one connection; off releases the
    // session's connections as soon as none of its requests runs.
    void setRoundSwitch(bool on);
    bool roundSwitch() const { return m_roundSwitch; }

signals:
    // Body bytes so far, and the length the reply announced (-1: none).
    void progress(qint64 received, qint64 announced);
    // Once per start() that was not stopped.
    void ended(const HttpEnd &end);
    // `origin` sent a reply nobody asked for: each later request to it goes on
    // a new connection. Once per server, as it is first caught.
    void serverDistrusted(const QString &origin);

private:
    void setUp();
    void watchHandshakes();
    void handshakeSilent();
    bool probeForTls(const FetchOutcome &otherwise);
    void probeEnded(CURLcode result);
    void endProbe();
    std::optional<FetchOutcome> useTrustedCertificates();
    void release();
    void send(std::optional<FetchOutcome> refused, bool newConnection);
    void resetReply();
    bool replyFollowedByMore() const;
    bool askedAgainAfterStray();
    void transferDone(CURLcode result) override;
    bool headersEnded();
    size_t headerLine(const char *data, size_t size);
    size_t bodyArrived(const char *data, size_t size);
    void finish(HttpEnd end);
    void fail(const FetchOutcome &outcome);
    FetchOutcome networkFailure(CURLcode result) const;
    FetchOutcome statusOutcome() const;
    static size_t headerCallback(char *data, size_t size, size_t count, void *self);
    static int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *self);
    static size_t writeCallback(char *data, size_t size, size_t count, void *self);
    bool makeRoom(qint64 bytes);
    void releaseBody();

    CurlSession &m_session;
    TlsWatch &m_tls;
    CURL *m_easy = nullptr;
    curl_slist *m_requestHeaders = nullptr;
    QByteArray m_url;
    QString m_host; // where the request goes, as a failure names it
    int m_port = 0;
    QString m_origin;  // "http://host:port": the server a connection belongs to
    QString m_tlsHost; // the name its certificate must carry
    qint64 m_maxBodyBytes = 0;
    char m_errorText[CURL_ERROR_SIZE] = {};
    QByteArray m_caFile, m_caDirectory; // kept while curl holds their pointers

    // The reply in progress.
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_status = 0;
    qint64 m_announced = -1;
    QByteArray m_body;
    qint64 m_bodyHeld = 0; // what m_body holds of the session's budget
    bool m_headersEnded = false;
    bool m_excessRead = false; // libcurl read more than the reply
    QString m_notAPicture;     // the Content-Type of a reply that says it is no picture
    qint64 m_failureBodyBytes = 0;
    qint64 m_headerBytes = 0;
    std::optional<FetchOutcome> m_refusal; // why we ended the transfer ourselves

    bool m_active = false; // between start() and the end or stop
    bool m_added = false;  // the handle is in the session
    bool m_roundSwitch = false;
    bool m_https = false;
    bool m_toWwwServer = true;  // a 401 from there rejects its password; from elsewhere it asks for one
    bool m_keptForMore = false; // the connection stays open for a next request
    bool m_askedAgain = false;  // after a reply nobody asked for, on a new connection
    QTimer m_handshakeSilence;

    // After a plain request that got no HTTP back: does the port speak TLS?
    struct TlsProbe : CurlSession::Transfer {
        explicit TlsProbe(HTTP1 &owner) : owner(owner) {}
        void transferDone(CURLcode result) override { owner.probeEnded(result); }
        HTTP1 &owner;
        CURL *easy = nullptr;
        QByteArray url;
        FetchOutcome otherwise; // the outcome when it does not
    };
    std::unique_ptr<TlsProbe> m_probe;
};

} // namespace stormtap
