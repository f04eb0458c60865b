#pragma once

#include <QString>
#include <QStringList>

#include <curl/curl.h>

namespace stormtap {

// What HTTP1 learns of a TLS handshake from the TLS library itself, so that a
// failure can be named by what happened rather than by libcurl's words: the
// records the server sent (none, or plain HTTP), a protocol-version alert (a
// server of TLS 1.0/1.1 only), and the names the server's certificate holds.
// An IP address is checked against the certificate's IP address names only.
class TlsWatch {
public:
    // Before each request; `host` is the URL's host, an IPv6 address without brackets.
    void reset(const QString &host);

    // CURLOPT_SSL_CTX_FUNCTION, with the watch as its data.
    static CURLcode prepare(CURL *easy, void *sslContext, void *self);

    bool sawTlsRecord() const { return m_tlsRecord; }
    bool sawPlainReply() const { return m_plainReply; }
    // A protocol-version alert, or a server hello of TLS 1.1 or older.
    bool sawProtocolVersionAlert() const { return m_protocolVersionAlert; }
    // The server certificate's DNS and IP address names (its common name when it has none), as far as seen.
    const QStringList &certificateNames() const { return m_names; }

private:
    friend struct TlsCallbacks;

    QByteArray m_ipAddress; // the host, when it is one
    bool m_tlsRecord = false;
    bool m_plainReply = false;
    bool m_protocolVersionAlert = false;
    QStringList m_names;
};

} // namespace stormtap
