#pragma once

#include "CurlSession.h"
#include "FetchOutcome.h"
#include "WholePicture.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace stormtap {

// The HTTP client component of the window: one GET at a time with the settings
// below, its progress and end as notifications on the UI thread. Redirects are
// reported as failures, never followed. https URLs are verified against the
// system's trusted certificates (SSL_CERT_FILE and SSL_CERT_DIR name others).
class HTTP1 : public QObject, private CurlSession::Transfer {
    Q_OBJECT
public:
    // With a session of its own.
    explicit HTTP1(QObject *parent = nullptr);
    // Side by side with other requests of `session`, sharing its connections.
    explicit HTTP1(CurlSession &session, QObject *parent = nullptr);
    ~HTTP1() override;

    // Settings for the next start().
    QString URL;
    QString IfModifiedSince; // sent only when not empty and free of control characters
    QString UserName;        // sent with the request as HTTP Basic
    QString Password;
    qint64 MaxBodyBytes = LargestPictureBytes;
    // What is read from the network at a time before it is handed on: the
    // memory a fast server's reply takes in flight.
    static constexpr long ReadBufferBytes = 64 * 1024;

    // Action 1: starts the request; anything still running is stopped first.
    void start();
    // Action 0: stops the request in progress and closes its connection at once.
    // Nothing of it is delivered after.
    void stop();
    bool busy() const { return m_active; }

    // On, a round's requests may share one connection; off releases it.
    void setRoundSwitch(bool on);
    bool roundSwitch() const { return m_roundSwitch; }

signals:
    void header(const QString &name, const QString &value);
    void transfer(qint32 count, const QByteArray &chunk); // count: body bytes so far
    void endOfTransfer();
    // status: the HTTP status code, or 0 when there was none (refused, reset, ...);
    // kind: HttpStatus, Network, TooLarge or Compressed.
    void failure(int status, const QString &reason, FetchOutcome::Kind kind);

private:
    void setUp();
    void release();
    void transferDone(CURLcode result) override;
    bool headersEnded();
    size_t headerLine(const char *data, size_t size);
    size_t bodyArrived(const char *data, size_t size);
    void fail(FetchOutcome::Kind kind, int status, const QString &reason);
    QString reasonFor(CURLcode result) const;
    static size_t headerCallback(char *data, size_t size, size_t count, void *self);
    static size_t writeCallback(char *data, size_t size, size_t count, void *self);

    std::unique_ptr<CurlSession> m_ownSession;
    CurlSession &m_session;
    CURL *m_easy = nullptr;
    curl_slist *m_requestHeaders = nullptr;
    QByteArray m_url;
    QByteArray m_credentials;
    char m_errorText[CURL_ERROR_SIZE] = {};

    // The reply in progress.
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_reasonPhrase;
    int m_status = 0;
    qint64 m_announced = -1;
    qint64 m_received = 0;
    bool m_headersDelivered = false;
    std::optional<FetchOutcome::Kind> m_refusal; // why we ended the transfer ourselves

    bool m_active = false; // between start() and the end, failure or stop
    bool m_added = false;  // the handle is in the session
    bool m_roundSwitch = false;
    QString m_certificateProblem; // why the server's certificate did not verify
};

} // namespace stormtap
