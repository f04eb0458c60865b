#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

namespace stormtap {

// The certificates an https request trusts: the system's store, plus the
// files that SSL_CERT_FILE and SSL_CERT_DIR name, as in other OpenSSL programs
// (a private CA for a home server). There is no way to trust less.
QSslConfiguration trustingConfiguration();

// The short reason a certificate did not verify, as the status line shows it
// after "certificate: ": "not trusted", "wrong host name", "expired", ...
QString certificateReason(const QList<QSslError> &errors);

} // namespace stormtap
