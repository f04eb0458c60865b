/*
 * Sets up trust for https requests and words certificate failures. trustingConfiguration starts
 * from Qt's default configuration, adds the PEM certificates found through SSL_CERT_FILE and
 * SSL_CERT_DIR to the system's CA certificates, and requires the peer to verify. certificateReason
 * reduces a list of SSL errors to one short reason.
 */
#include "TlsTrust.h"

#include <QDir>
#include <QSslCertificate>

namespace stormtap {

namespace {

QList<QSslCertificate> certificatesNamedBy(const char *variable, bool isDirectory)
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        return {};
    if (!isDirectory)
        return QSslCertificate::fromPath(path, QSsl::Pem);
    QList<QSslCertificate> certificates;
    // Only readable regular files directly in the directory are read, with no descent into
    // subdirectories; each is parsed as PEM.
    const QStringList files = QDir(path).entryList(QDir::Files | QDir::Readable);
    for (const QString &file : files)
        certificates += QSslCertificate::fromPath(QDir(path).filePath(file), QSsl::Pem);
    return certificates;
}

} // namespace

QSslConfiguration trustingConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> extra =
        certificatesNamedBy("SSL_CERT_FILE", false) + certificatesNamedBy("SSL_CERT_DIR", true);
    // With neither variable set, or with no certificate found through them, the default
    // configuration's CA list is left as it is.
    if (!extra.isEmpty())
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

QString certificateReason(const QList<QSslError> &errors)
{
    // The first error of a known kind, in list order, decides: a list holding an unknown-issuer
    // error and then an expiry gives "expired".
    for (const QSslError &error : errors) {
        switch (error.error()) {
        case QSslError::HostNameMismatch: return QStringLiteral("wrong host name");
        case QSslError::CertificateExpired: return QStringLiteral("expired");
        case QSslError::CertificateNotYetValid: return QStringLiteral("not yet valid");
        case QSslError::CertificateRevoked: return QStringLiteral("revoked");
        default: break;
        }
    }
    // An empty list means the handshake failed without any certificate error to name.
    if (errors.isEmpty())
        return QStringLiteral("handshake failed");
    // Self-signed, an unknown issuer, an incomplete chain: nobody we trust vouches for it.
    return QStringLiteral("not trusted");
}

} // namespace stormtap
