#include "TrustedCertificates.h"

#include <QDir>
#include <QRegularExpression>

#include <chrono>

#include <sys/stat.h>
#include <time.h>

namespace stormtap {

namespace {

// The system's whole store is a few hundred kilobytes.
constexpr qint64 MostTrustedCertificateBytes = 4 << 20;

QString fileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a file");
}

// What would stop or stall the TLS library when it opens `path` for
// certificates: a FIFO or a device blocks the one thread for good, and a file
// far larger than any list of trusted certificates takes seconds and hundreds
// of megabytes to read. A missing one is left to the library, which says it
// cannot read it.
std::optional<QString> unusableFile(const QByteArray &path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    if (S_ISREG(info.st_mode)) {
        if (info.st_size <= MostTrustedCertificateBytes)
            return std::nullopt;
        return QStringLiteral("is %1 MiB, more than a list of trusted certificates can be (%2 MiB)")
            .arg((info.st_size + (1 << 20) - 1) >> 20)
            .arg(MostTrustedCertificateBytes >> 20);
    }
    return QStringLiteral("is %1, not a file").arg(fileKind(info.st_mode));
}

QString named(const char *variable, const QByteArray &path)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(variable), QString::fromLocal8Bit(path));
}

// The first entry of `directory` that OpenSSL might open and that is no file.
std::optional<QString> unusableEntry(const QByteArray &path)
{
    // OpenSSL opens a certificate there by its hash name: <8 hex digits>.<n> (r<n> for lists of revoked ones).
    static const QRegularExpression hashName(QStringLiteral("^[0-9a-fA-F]{8}\\.r?[0-9]+$"));
    const QDir directory(QString::fromLocal8Bit(path));
    const QStringList entries =
        directory.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!hashName.match(entry).hasMatch())
            continue;
        const QByteArray entryPath = QFile::encodeName(directory.filePath(entry));
        if (const std::optional<QString> problem = unusableFile(entryPath))
            return named("SSL_CERT_DIR", entryPath) + QLatin1Char(' ') + *problem;
    }
    return std::nullopt;
}

// Listing a directory of a few hundred certificates before every request cost
// more than the request itself. The verdict is kept while the directory stays
// the same one, unchanged (an entry is added, removed or replaced only by
// changing it), and looked at afresh at least once a minute. A directory
// changed shortly before it was listed is listed again: its time has a coarse
// grain, so a change just after the listing may not move it.
struct DirectoryVerdict {
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec listed{};
    std::chrono::steady_clock::time_point checked;
    std::optional<QString> problem;

    bool holdsFor(const QByteArray &otherPath, const struct stat &info) const
    {
        constexpr time_t SettledSeconds = 2;
        return path == otherPath && device == info.st_dev && inode == info.st_ino &&
               modified.tv_sec == info.st_mtim.tv_sec && modified.tv_nsec == info.st_mtim.tv_nsec &&
               modified.tv_sec + SettledSeconds < listed.tv_sec &&
               std::chrono::steady_clock::now() - checked < std::chrono::minutes(1);
    }
};

std::optional<QString> unusableDirectory(const QByteArray &path)
{
    thread_local std::optional<DirectoryVerdict> last;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt; // the library says it finds no certificate there
    if (!S_ISDIR(info.st_mode))
        return named("SSL_CERT_DIR", path) + QStringLiteral(" is %1, not a folder").arg(fileKind(info.st_mode));
    if (!last || !last->holdsFor(path, info)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        last = DirectoryVerdict{
            path, info.st_dev, info.st_ino, info.st_mtim, now, std::chrono::steady_clock::now(), unusableEntry(path)};
    }
    return last->problem;
}

} // namespace

TrustedCertificates trustedCertificatesFromEnvironment()
{
    return TrustedCertificates{qgetenv("SSL_CERT_FILE"), qgetenv("SSL_CERT_DIR")};
}

std::optional<QString> unusableTrustedCertificates(const TrustedCertificates &trusted)
{
    if (!trusted.file.isEmpty()) {
        if (const std::optional<QString> problem = unusableFile(trusted.file))
            return named("SSL_CERT_FILE", trusted.file) + QLatin1Char(' ') + *problem;
    }
    if (trusted.directory.isEmpty())
        return std::nullopt;
    return unusableDirectory(trusted.directory);
}

} // namespace stormtap
