#include "Http1.h"

#include "TrustedCertificates.h"

#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace stormtap {

namespace {

bool isSuccess(int status) { return status >= 200 && status < 300; }

// Servers that know no better send a picture as application/octet-stream; a
// reply without a type is judged by its bytes alone.
bool isPictureType(const QByteArray &type)
{
    return type.isEmpty() || type.startsWith("image/") || type == "application/octet-stream";
}

// A value from a server goes back in a header only when it cannot break the
// request: no control characters (a bare CR, a NUL, a line feed).
bool isSendableHeaderValue(const QString &value)
{
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0xFF)
            return false;
    }
    return true;
}

QByteArray withoutLineEnd(const char *data, size_t size)
{
    while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        --size;
    return QByteArray(data, qsizetype(size));
}

// A Content-Length value: digits only.
std::optional<qint64> lengthValue(const QByteArray &value)
{
    const QByteArray digits = value.trimmed();
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return digits.toLongLong();
}

// The verification results of OpenSSL (x509_vfy.h) that a user can act on, and
// libcurl's own: when the chain verified but the name did not, libcurl leaves 1.
enum VerifyResult : long {
    VerifyOk = 0,
    NameCheckFailed = 1,
    UnableToGetIssuer = 2,
    NotYetValid = 9,
    Expired = 10,
    SelfSignedLeaf = 18,
    SelfSignedInChain = 19,
    UnableToGetIssuerLocally = 20,
    UnableToVerifyLeaf = 21,
    Untrusted = 27,
    HostMismatch = 62,
    IpAddressMismatch = 64,
};

NetworkCause certificateCause(long verifyResult)
{
    switch (verifyResult) {
    // The chain verified: what failed is libcurl's own check of the name.
    case VerifyOk:
    case NameCheckFailed:
    case HostMismatch:
    case IpAddressMismatch: return NetworkCause::CertificateWrongHost;
    case Expired: return NetworkCause::CertificateExpired;
    case NotYetValid: return NetworkCause::CertificateNotYetValid;
    case UnableToGetIssuer:
    case SelfSignedLeaf:
    case SelfSignedInChain:
    case UnableToGetIssuerLocally:
    case UnableToVerifyLeaf:
    case Untrusted: return NetworkCause::CertificateNotTrusted;
    default: return NetworkCause::CertificateOther;
    }
}

QString withoutLibraryPrefix(const char *text)
{
    QString words = QString::fromLatin1(text).trimmed();
    for (const QLatin1String prefix : {QLatin1String("SSL certificate problem: "), QLatin1String("SSL: ")}) {
        if (words.startsWith(prefix))
            words.remove(0, prefix.size());
    }
    return words;
}

} // namespace

HTTP1::HTTP1(CurlSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_tls(m_session.newTlsWatch())
{
    watchHandshakes();
}

void HTTP1::watchHandshakes()
{
    m_handshakeSilence.setSingleShot(true);
    connect(&m_handshakeSilence, &QTimer::timeout, this, &HTTP1::handshakeSilent);
}

// A plain request that the server closed on, or answered with no HTTP: one
// handshake, sending nothing, tells whether https:// was meant. False when no
// probe could start.
bool HTTP1::probeForTls(const FetchOutcome &otherwise)
{
    if (otherwise.kind != FetchOutcome::Network ||
        (otherwise.cause != NetworkCause::Closed && otherwise.cause != NetworkCause::BadReply))
        return false;
    endProbe();
    auto probe = std::make_unique<TlsProbe>(*this);
    probe->otherwise = otherwise;
    probe->easy = curl_easy_init();
    if (!probe->easy)
        return false;
    probe->url = QStringLiteral("https://%1:%2/").arg(m_host).arg(m_port).toUtf8();
    curl_easy_setopt(probe->easy, CURLOPT_URL, probe->url.constData());
    curl_easy_setopt(probe->easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(probe->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(probe->easy, CURLOPT_PROXY, "");
    curl_easy_setopt(probe->easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(probe->easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(probe->easy, CURLOPT_CONNECTTIMEOUT_MS, long(HandshakeSilenceMs));
    // Only whether TLS is spoken: nothing is sent over it, so nothing needs trusting.
    curl_easy_setopt(probe->easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(probe->easy, CURLOPT_SSL_VERIFYHOST, 0L);
    if (!m_session.add(probe->easy, probe.get(), QString())) {
        curl_easy_cleanup(probe->easy);
        return false;
    }
    m_probe = std::move(probe);
    return true;
}

void HTTP1::probeEnded(CURLcode result)
{
    const FetchOutcome otherwise = m_probe->otherwise;
    endProbe();
    if (!m_active)
        return;
    fail(result == CURLE_OK ? FetchOutcome::network(NetworkCause::SpeaksHttps, m_host, m_port) : otherwise);
}

void HTTP1::endProbe()
{
    if (!m_probe)
        return;
    m_session.remove(m_probe->easy);
    curl_easy_cleanup(m_probe->easy);
    m_probe.reset();
}

// A TLS server answers a hello at once. Connected, and not one record back:
// a plain HTTP server waiting for the rest of a request it cannot parse.
void HTTP1::handshakeSilent()
{
    if (!m_active || !m_added || m_tls.sawTlsRecord())
        return;
    if (!m_session.connected(m_easy)) {
        m_handshakeSilence.start(HandshakeSilenceMs); // still connecting: the reply deadline is the judge
        return;
    }
    fail(FetchOutcome::network(NetworkCause::NotHttps, m_host, m_port));
}

HTTP1::~HTTP1()
{
    stop();
    release();
}

void HTTP1::release()
{
    if (m_easy)
        curl_easy_cleanup(m_easy);
    m_easy = nullptr;
    curl_slist_free_all(m_requestHeaders);
    m_requestHeaders = nullptr;
}

// What every request of this component is: no other protocol, no proxy, no
// redirect, the bytes as they are.
void HTTP1::setUp()
{
    if (m_easy)
        return;
    m_easy = curl_easy_init();
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, "Stormtap/1.0");
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, ReadBufferBytes);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &HTTP1::headerCallback);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &HTTP1::writeCallback);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, &HTTP1::debugCallback);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
    m_session.trackSockets(m_easy);
    // Certificates are always verified.
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_CTX_FUNCTION, &TlsWatch::prepare);
    curl_easy_setopt(m_easy, CURLOPT_SSL_CTX_DATA, &m_tls);
}

// Checked before every https request: the files may be replaced at any time
// (a certificate folder is listed again once it changes, or after a minute).
std::optional<FetchOutcome> HTTP1::useTrustedCertificates()
{
    const TrustedCertificates trusted = trustedCertificatesFromEnvironment();
    if (const std::optional<QString> unusable = unusableTrustedCertificates(trusted))
        return FetchOutcome::network(NetworkCause::TrustedCertificatesNotAFile, m_host, m_port, *unusable);
    m_caFile = trusted.file;
    m_caDirectory = trusted.directory;
    // libcurl does not read these variables itself; unset, its own default store stays.
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, m_caFile.constData());
    if (!m_caDirectory.isEmpty())
        curl_easy_setopt(m_easy, CURLOPT_CAPATH, m_caDirectory.constData());
    return std::nullopt;
}

void HTTP1::start(const HttpRequest &request)
{
    stop();
    setUp();
    resetReply();
    m_askedAgain = false;
    m_maxBodyBytes = request.maxBodyBytes;

    const QUrl url(request.url);
    m_host = url.host();
    if (m_host.contains(QLatin1Char(':')))
        m_host = QLatin1Char('[') + m_host + QLatin1Char(']');
    m_https = url.scheme() == QLatin1String("https");
    m_port = url.port(m_https ? 443 : 80);
    const QString scheme = m_https ? QStringLiteral("https") : QStringLiteral("http");
    m_origin = QStringLiteral("%1://%2:%3").arg(scheme, m_host).arg(m_port);
    m_tlsHost = url.host();

    m_url = request.url.toUtf8();
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.constData());
    curl_slist_free_all(m_requestHeaders);
    m_requestHeaders = curl_slist_append(nullptr, "Accept-Encoding: identity"); // stored byte for byte
    if (!request.ifModifiedSince.isEmpty() && isSendableHeaderValue(request.ifModifiedSince))
        m_requestHeaders = curl_slist_append(m_requestHeaders,
                                             ("If-Modified-Since: " + request.ifModifiedSince.toLatin1()).constData());
    // Sent with the request: a rejected one ends as a 401, nothing is asked.
    m_toWwwServer = request.toWwwServer;
    if (request.carriesCredentials()) {
        const QByteArray credentials =
            "Authorization: Basic " + (request.userName + QLatin1Char(':') + request.password).toLatin1().toBase64();
        m_requestHeaders = curl_slist_append(m_requestHeaders, credentials.constData());
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_requestHeaders);

    m_active = true;
    std::optional<FetchOutcome> refused;
    if (m_https)
        refused = useTrustedCertificates();
    const CurlSession::KeptCheck kept = m_session.checkKeptConnections();
    for (const QString &origin : kept.newlyDistrusted)
        emit serverDistrusted(origin);
    send(refused, kept.doubtful);
}

// Hands the request to the session. Without the round switch nothing is kept
// for a next request; a distrusted server gets a connection of its own.
void HTTP1::send(std::optional<FetchOutcome> refused, bool newConnection)
{
    const bool distrusted = m_session.distrusts(m_origin);
    m_keptForMore = m_roundSwitch && !distrusted && !m_askedAgain;
    curl_easy_setopt(m_easy, CURLOPT_FORBID_REUSE, m_keptForMore ? 0L : 1L);
    // libcurl's account (debugCallback) matters only for a connection kept for more.
    curl_easy_setopt(m_easy, CURLOPT_VERBOSE, m_keptForMore ? 1L : 0L);
    curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, newConnection || distrusted || m_askedAgain ? 1L : 0L);
    m_tls.reset(m_tlsHost);
    if (m_https)
        m_handshakeSilence.start(HandshakeSilenceMs);
    m_added = !refused && m_easy && m_session.add(m_easy, this, m_origin);
    if (!m_added) {
        m_handshakeSilence.stop();
        if (!refused)
            refused = FetchOutcome::network(NetworkCause::CannotStart, m_host, m_port);
        // Told as any end is, from the event loop.
        QTimer::singleShot(0, this, [this, outcome = *refused] {
            if (m_active)
                fail(outcome);
        });
    }
}

void HTTP1::resetReply()
{
    m_headers.clear();
    m_status = 0;
    m_announced = -1;
    releaseBody();
    m_headersEnded = false;
    m_excessRead = false;
    m_notAPicture.clear();
    m_failureBodyBytes = 0;
    m_headerBytes = 0;
    m_refusal.reset();
    m_errorText[0] = '\0';
}

// A reply on a connection kept for more is followed by nothing until the next
// request. More bytes read with it (libcurl then closes the connection), or
// bytes already waiting behind it, mean a reply nobody asked for: this one, or
// the next. A connection another request has taken up since tells nothing.
bool HTTP1::replyFollowedByMore() const
{
    return m_keptForMore && (m_excessRead || m_session.bytesWaitingAfter(m_easy));
}

// libcurl's account of what it does: the one place that tells that it read
// more than this reply.
int HTTP1::debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    static constexpr char Excess[] = "Excess found";
    if (type == CURLINFO_TEXT && size >= sizeof Excess - 1 && std::memcmp(data, Excess, sizeof Excess - 1) == 0)
        static_cast<HTTP1 *>(self)->m_excessRead = true;
    return 0;
}

// The server sent a reply nobody asked for around this one. On a connection
// that served an earlier request, this reply may be that one's stray: it is
// asked for again on a new connection. True when it was.
bool HTTP1::askedAgainAfterStray()
{
    if (!replyFollowedByMore())
        return false;
    if (m_session.distrust(m_origin))
        emit serverDistrusted(m_origin);
    long newConnections = 0;
    curl_easy_getinfo(m_easy, CURLINFO_NUM_CONNECTS, &newConnections);
    if (newConnections > 0 || m_askedAgain)
        return false; // the first reply on its connection: the answer to this request
    m_session.remove(m_easy);
    m_added = false;
    m_askedAgain = true;
    resetReply();
    send(std::nullopt, true);
    return true;
}

void HTTP1::stop()
{
    m_active = false;
    m_handshakeSilence.stop();
    if (!m_session.inCurl())
        endProbe();
    releaseBody();
    // Inside curl the callbacks refuse what comes and curl ends the transfer;
    // its handle is taken out when curl reports that end.
    if (m_added && !m_session.inCurl()) {
        m_added = false;
        m_session.remove(m_easy); // a transfer cut off closes its connection
    }
}

void HTTP1::setRoundSwitch(bool on)
{
    m_roundSwitch = on;
    if (on || m_active)
        return;
    // Between rounds nothing of the network stays: no connection, no buffers.
    // Side by side the connections go with the last request of the round.
    m_session.closeConnections();
    if (!m_added)
        release();
}

void HTTP1::transferDone(CURLcode result)
{
    m_handshakeSilence.stop();
    if (m_active && m_added && !m_refusal && result == CURLE_OK && m_headersEnded && askedAgainAfterStray())
        return;
    if (m_added) {
        m_added = false;
        m_session.remove(m_easy);
    }
    if (!m_roundSwitch)
        m_session.closeConnections(); // the round ended while this request ran
    if (!m_active)
        return; // stopped: nothing of it is told
    if (m_refusal) {
        fail(*m_refusal);
        return;
    }
    // An error reply's status counts even when its body was cut off.
    if (m_headersEnded && !isSuccess(m_status)) {
        fail(statusOutcome());
        return;
    }
    if (result != CURLE_OK || !m_headersEnded) {
        const FetchOutcome failure = networkFailure(result);
        if (!m_https && !m_headersEnded && probeForTls(failure))
            return;
        fail(failure);
        return;
    }
    // A body that ended before its announced length is not a reply.
    if (m_announced >= 0 && m_announced != m_body.size()) {
        fail(FetchOutcome::network(NetworkCause::CutShort, m_host, m_port));
        return;
    }
    if (!m_notAPicture.isEmpty()) {
        fail(FetchOutcome{FetchOutcome::NotAPicture, 0, 0, m_notAPicture});
        return;
    }
    HttpEnd end;
    end.body = std::move(m_body);
    releaseBody(); // handed on: the fetch holds it now
    for (const auto &header : std::as_const(m_headers)) {
        if (header.first.compare("Last-Modified", Qt::CaseInsensitive) == 0)
            end.lastModified = QString::fromLatin1(header.second);
    }
    finish(std::move(end));
}

// A 401 from the WWW Server rejects its user name and password; the password
// goes nowhere else, so another server's 401 is that entry's own failure.
FetchOutcome HTTP1::statusOutcome() const
{
    if (m_status == 304)
        return FetchOutcome{FetchOutcome::NotModified, m_status};
    if (m_status == 401 && !m_toWwwServer)
        return FetchOutcome{FetchOutcome::PasswordNeeded, m_status, 0, m_origin};
    return FetchOutcome{FetchOutcome::HttpStatus, m_status};
}

FetchOutcome HTTP1::networkFailure(CURLcode result) const
{
    const auto cause = [this](NetworkCause cause, const QString &detail = QString()) {
        return FetchOutcome::network(cause, m_host, m_port, detail);
    };
    // What the handshake saw says more than libcurl's words for its failure.
    if (m_https && result != CURLE_OK && !m_tls.sawTlsRecord()) {
        if (m_tls.sawPlainReply())
            return cause(NetworkCause::NotHttps);
    }
    if (m_https && m_tls.sawProtocolVersionAlert() && result == CURLE_SSL_CONNECT_ERROR)
        return cause(NetworkCause::OldTls);
    switch (result) {
    case CURLE_COULDNT_CONNECT: {
        long error = 0;
        curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &error);
        if (error == 0 || error == ECONNREFUSED)
            return cause(NetworkCause::Refused);
        return cause(NetworkCause::Unreachable, QString::fromLocal8Bit(std::strerror(int(error))));
    }
    case CURLE_COULDNT_RESOLVE_HOST: return cause(NetworkCause::UnknownHost);
    case CURLE_OPERATION_TIMEDOUT: return cause(NetworkCause::TimedOut);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return cause(NetworkCause::Closed);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_OK: // no reply at all
        return cause(NetworkCause::BadReply);
    case CURLE_PEER_FAILED_VERIFICATION: {
        long verifyResult = VerifyOk;
        curl_easy_getinfo(m_easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        const NetworkCause certificate = certificateCause(verifyResult);
        if (certificate == NetworkCause::CertificateWrongHost)
            return cause(certificate, m_tls.certificateNames().join(QStringLiteral(", ")));
        return cause(certificate, withoutLibraryPrefix(m_errorText));
    }
    case CURLE_OUT_OF_MEMORY:
        // libcurl's own bound on one header line; nothing else of ours runs out.
        if (!m_headersEnded)
            return cause(NetworkCause::HeaderTooLong);
        return cause(NetworkCause::Other, QString::fromLatin1(curl_easy_strerror(result)));
    case CURLE_SSL_CACERT_BADFILE: return cause(NetworkCause::TrustedCertificatesUnreadable);
    default:
        return cause(NetworkCause::Other,
                     QString::fromLatin1(m_errorText[0] ? m_errorText : curl_easy_strerror(result)).trimmed());
    }
}

// The end of a reply's headers: 1xx replies are passed over; the final reply's
// headers are judged. False when the transfer is not to go on.
bool HTTP1::headersEnded()
{
    long code = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200) {
        m_headers.clear();
        return true;
    }
    m_status = int(code);
    m_headersEnded = true;
    if (!isSuccess(m_status))
        return true;
    for (const auto &pair : std::as_const(m_headers)) {
        const QByteArray name = pair.first.toLower();
        if (name == "content-type") {
            // A reply that says it is a web page or text is no picture, whatever its bytes. It is
            // read to its end all the same: a reply nobody asked for may be right behind it.
            const QByteArray type = pair.second.split(';').first().trimmed().toLower();
            if (!isPictureType(type))
                m_notAPicture = QString::fromLatin1(type);
        } else if (name == "content-encoding") {
            // We asked for the bytes as they are; a compressed body is no picture to store.
            const QByteArray encoding = pair.second.trimmed().toLower();
            if (!encoding.isEmpty() && encoding != "identity")
                m_refusal = FetchOutcome{FetchOutcome::Compressed};
        } else if (name == "content-length") {
            // Two lengths that differ leave no way to tell where the body ends.
            const std::optional<qint64> length = lengthValue(pair.second);
            if (!length || (m_announced >= 0 && *length != m_announced)) {
                m_refusal = FetchOutcome::network(NetworkCause::BadReply, m_host, m_port);
                return false;
            }
            m_announced = *length;
        }
    }
    // Too large is known before a byte of the body is read.
    if (!m_refusal && m_announced > m_maxBodyBytes)
        m_refusal = FetchOutcome{FetchOutcome::TooLarge};
    if (!m_refusal && m_announced > 0)
        makeRoom(m_announced); // else it grows as it comes, as far as the budget goes
    return !m_refusal;
}

size_t HTTP1::headerLine(const char *data, size_t size)
{
    if (!m_active)
        return 0;
    if (m_headersEnded)
        return size; // trailers of a chunked body
    m_headerBytes += qint64(size);
    if (m_headerBytes > HeaderBytes) {
        m_refusal = FetchOutcome::network(NetworkCause::HeaderTooLong, m_host, m_port);
        return 0;
    }
    const QByteArray line = withoutLineEnd(data, size);
    if (line.startsWith("HTTP/")) {
        m_headers.clear();
        return size;
    }
    if (line.isEmpty())
        return headersEnded() ? size : 0;
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
        m_headers.last().second += ' ' + line.trimmed(); // a folded line continues the one before
        return size;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size;
}

size_t HTTP1::bodyArrived(const char *data, size_t size)
{
    if (!m_active || m_refusal)
        return 0;
    // The body of an error reply is nobody's image: read a little of it, so
    // that a short one leaves the connection usable, and no more.
    if (!isSuccess(m_status)) {
        m_failureBodyBytes += qint64(size);
        return m_failureBodyBytes <= FailureBodyBytes ? size : 0;
    }
    if (m_body.size() + qint64(size) > m_maxBodyBytes || !makeRoom(m_body.size() + qint64(size))) {
        m_refusal = FetchOutcome{FetchOutcome::TooLarge};
        releaseBody();
        return 0;
    }
    m_body.append(data, qsizetype(size));
    emit progress(m_body.size(), m_announced);
    return m_active ? size : 0;
}

// Grows the body's room to at least `bytes`, by doubling, within the picture
// limit and the session's budget; the body never reallocates behind it.
bool HTTP1::makeRoom(qint64 bytes)
{
    if (bytes <= m_bodyHeld)
        return true;
    const qint64 room = qMin(qMax(bytes, qMax<qint64>(2 * m_bodyHeld, ReadBufferBytes)), qMax(bytes, m_maxBodyBytes));
    if (!m_session.budget().take(room - m_bodyHeld))
        return false;
    m_body.reserve(qsizetype(room));
    m_bodyHeld = room;
    return true;
}

void HTTP1::releaseBody()
{
    m_body = QByteArray();
    m_session.budget().give(m_bodyHeld);
    m_bodyHeld = 0;
}

void HTTP1::finish(HttpEnd end)
{
    m_active = false;
    emit ended(end);
}

void HTTP1::fail(const FetchOutcome &outcome)
{
    stop();
    HttpEnd end;
    end.failure = outcome;
    emit ended(end);
}

size_t HTTP1::headerCallback(char *data, size_t size, size_t count, void *self)
{
    return static_cast<HTTP1 *>(self)->headerLine(data, size * count);
}

size_t HTTP1::writeCallback(char *data, size_t size, size_t count, void *self)
{
    return static_cast<HTTP1 *>(self)->bodyArrived(data, size * count);
}

} // namespace stormtap
