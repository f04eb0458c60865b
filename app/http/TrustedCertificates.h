#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace stormtap {

// Where https finds the certificates it trusts beyond the system store: the
// variables by which OpenSSL programs are pointed elsewhere.
struct TrustedCertificates {
    QByteArray file;      // SSL_CERT_FILE, or empty
    QByteArray directory; // SSL_CERT_DIR, or empty
};

TrustedCertificates trustedCertificatesFromEnvironment();

// What makes them unusable before the TLS library opens anything: a FIFO or a
// device would block the one thread for good, a huge file stall it for
// seconds, and a folder's variable naming no folder trust nothing. Names the
// variable, its path and what it is ("SSL_CERT_FILE (/x) is a FIFO, not a
// file"); none when both may be handed on.
std::optional<QString> unusableTrustedCertificates(const TrustedCertificates &trusted);

} // namespace stormtap
