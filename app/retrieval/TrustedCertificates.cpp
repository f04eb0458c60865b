#include "TrustedCertificates.h"

#include <QDir>
#include <QRegularExpression>

#include <sys/stat.h>

namespace stormtap {

namespace {

bool isRegularFile(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString named(const char *variable, const QByteArray &path)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(variable), QString::fromLocal8Bit(path));
}

} // namespace

TrustedCertificates trustedCertificatesFromEnvironment()
{
    return TrustedCertificates{qgetenv("SSL_CERT_FILE"), qgetenv("SSL_CERT_DIR")};
}

std::optional<QString> unusableTrustedCertificates(const TrustedCertificates &trusted)
{
    // A missing file is left to the TLS library, which says it cannot read it.
    struct stat info {};
    if (!trusted.file.isEmpty() && ::stat(trusted.file.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return named("SSL_CERT_FILE", trusted.file);
    if (trusted.directory.isEmpty() || !isDirectory(trusted.directory))
        return std::nullopt;
    // OpenSSL opens a certificate there by its hash name: <8 hex digits>.<n> (r<n> for lists of revoked ones).
    static const QRegularExpression hashName(QStringLiteral("^[0-9a-fA-F]{8}\\.r?[0-9]+$"));
    const QDir directory(QString::fromLocal8Bit(trusted.directory));
    const QStringList entries =
        directory.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!hashName.match(entry).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(directory.filePath(entry));
        if (::stat(path.constData(), &info) == 0 && !isRegularFile(path))
            return named("SSL_CERT_DIR", path);
    }
    return std::nullopt;
}

} // namespace stormtap
