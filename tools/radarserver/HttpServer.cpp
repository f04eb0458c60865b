/*
 * Turns parsed requests into replies for the test radar server. handle refuses methods other than
 * GET and HEAD and sends /control/ paths to control. Any other request is logged as a JSON entry
 * and, under the image prefix, passed to serveImage. serveImage checks Basic credentials and the
 * store, then looks up the misbehaviour set for the path. It either replaces the picture through
 * misbehave or attaches delay, drop, interim or extra instructions to the normal 200 or 304 reply,
 * which Connection carries out. The control commands set misbehaviours, clear the log, advance the
 * store's clock and report stats, including the log and the connections still open.
 */
#include "HttpServer.h"

#include "Connection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

namespace {

const QByteArray ImagePrefix = "/graphics/nexrad/";
const QByteArray ControlPrefix = "/control/";

HttpReply textReply(int status, const QByteArray &text)
{
    HttpReply reply;
    reply.status = status;
    reply.body = text;
    reply.addHeader("Content-Type", "text/plain; charset=us-ascii");
    return reply;
}

// Content-Type is always the first header, which lets misbehave and control swap the type through
// headers[0]. A null lastModified omits Last-Modified, which NoLastModified relies on.
HttpReply gifReply(const QByteArray &body, const QByteArray &lastModified)
{
    HttpReply reply;
    reply.body = body;
    reply.addHeader("Content-Type", "image/gif");
    if (!lastModified.isNull())
        reply.addHeader("Last-Modified", lastModified);
    return reply;
}

// A picture's whole 200 reply as it goes over the wire.
QByteArray serialisedPicture(const QByteArray &body, const QByteArray &lastModified,
                             const QByteArray &type = "image/gif")
{
    // Content-Length matches the body exactly, so a client can read the extra as one complete
    // response.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nLast-Modified: " + lastModified +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray padded(QByteArray bytes, qint64 size)
{
    // Cuts bytes to size or extends them with values counting up modulo 251 from the current
    // length: padding 3 bytes to 6 appends 3, 4 and 5.
    bytes.truncate(size);
    while (bytes.size() < size)
        bytes.append(char(bytes.size() % 251));
    return bytes;
}

// A whole GIF87a picture of exactly `size` bytes (35 or more): one pixel, and
// a comment extension that makes up the size.
QByteArray gifOfSize(qint64 size)
{
    const QByteArray head("GIF87a\x01\x00\x01\x00\x80\x00\x00"
                          "\x00\x00\x00\xff\xff\xff",
                          19);
    const QByteArray image("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                           "\x02\x02\x44\x01\x00",
                           15);
    QByteArray comment("\x21\xfe");
    // The 1 is the final ';' and the 3 are the two comment-start bytes plus the closing zero byte.
    // For size 1000, left is 962: three 255-byte blocks plus their length bytes take 768, and a
    // 193-byte block takes the last 194.
    qint64 left = size - head.size() - image.size() - 1 - 3; // the comment's sub-blocks
    while (left > 0) {
        qint64 n = qMin<qint64>(255, left - 1);
        // With 257 left, 255 would leave 1, so 254 goes first and a 1-byte block follows.
        if (left - (n + 1) == 1) // a block of one byte would be a terminator
            --n;
        comment.append(char(n));
        comment.append(QByteArray(n, 'c'));
        left -= n + 1;
    }
    comment.append('\0');
    return head + comment + image + ';';
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the constant
        // is XORed in only then. The register starts all ones and is inverted at the end.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendLittleEndian(QByteArray &bytes, quint32 value)
{
    // Lowest byte first: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A gzip member around the deflate data of qCompress (which wraps it as zlib:
// a 4-byte length and a 2-byte header in front, a 4-byte checksum behind).
QByteArray gzip(const QByteArray &bytes)
{
    const QByteArray zlib = qCompress(bytes, 9);
    QByteArray member("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    // For a 1000-byte qCompress result this keeps bytes 6 through 995, the raw deflate stream.
    member += zlib.mid(6, zlib.size() - 10);
    // The gzip trailer holds the CRC of the uncompressed bytes and then their size, both
    // little-endian; quint32 keeps the size modulo 2^32.
    appendLittleEndian(member, crc32(bytes));
    appendLittleEndian(member, quint32(bytes.size()));
    return member;
}

} // namespace

HttpServer::HttpServer(ImageStore *store, QObject *parent)
    : QObject(parent), m_server(std::make_unique<QTcpServer>()), m_store(store)
{
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptConnections);
}

void HttpServer::useTls(const QSslConfiguration &configuration)
{
    // A TLS connection becomes pending once its handshake is done, so a client
    // that refuses the certificate never reaches a request.
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    m_server = std::move(server);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptConnections);
}

void HttpServer::setCredentials(const QString &user, const QString &password)
{
    // Both empty turns authentication off; otherwise the expected value is the UTF-8 of
    // user:password, compared with the decoded Basic token.
    m_expectedCredentials =
        user.isEmpty() && password.isEmpty() ? QByteArray() : (user + QLatin1Char(':') + password).toUtf8();
}

// Listens only on the loopback address.
bool HttpServer::listen(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }

void HttpServer::acceptConnections()
{
    // Drains every pending socket on each signal. Ids start at 1 and are never reused, and each
    // stays in m_open until its Connection is destroyed after the socket disconnects.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_noDelay)
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const quint64 id = ++m_connections;
        auto *connection = new Connection(
            socket, id, [this](const HttpRequest &request) { return handle(request); }, this);
        m_open.insert(id);
        connect(connection, &Connection::extraSent, this, [this] { ++m_extrasSent; });
        connect(connection, &QObject::destroyed, this, [this, id] { m_open.remove(id); });
    }
}

bool HttpServer::authorised(const HttpRequest &request) const
{
    if (m_expectedCredentials.isEmpty())
        return true;
    const QByteArray value = request.header("Authorization");
    const qsizetype blank = value.indexOf(' ');
    // The scheme word is matched case-insensitively. The rest after the first space is trimmed,
    // base64-decoded and compared byte for byte.
    if (blank < 0 || value.left(blank).compare("Basic", Qt::CaseInsensitive) != 0)
        return false;
    return QByteArray::fromBase64(value.mid(blank + 1).trimmed()) == m_expectedCredentials;
}

HttpReply HttpServer::handle(const HttpRequest &request)
{
    const QUrl url = QUrl::fromEncoded(request.target);
    // Only the encoded path decides routing; the query matters only to control commands.
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (request.method != "GET" && request.method != "HEAD")
        return textReply(405, "only GET and HEAD\n");
    // Control requests return here and are never logged.
    if (path.startsWith(ControlPrefix))
        return control(QString::fromLatin1(path.mid(ControlPrefix.size())),
                       QUrlQuery(url).queryItems(QUrl::FullyDecoded));

    QJsonObject entry{
        {"connection", qint64(request.connectionId)},
        {"method", QString::fromLatin1(request.method)},
        {"target", QString::fromLatin1(request.target)},
        {"version", QString::fromLatin1(request.version)},
    };
    // Absent headers stay null, so a test can tell them from empty ones.
    for (const char *name : {"If-Modified-Since", "Authorization", "Connection"}) {
        const QByteArray value = request.header(name);
        entry.insert(QLatin1String(name), value.isNull() ? QJsonValue() : QJsonValue(QString::fromLatin1(value)));
    }

    HttpReply reply;
    if (!path.startsWith(ImagePrefix)) {
        reply = textReply(404, "not found\n");
    } else {
        // The remainder is percent-decoded before the store lookup, so /graphics/nexrad/a%20b
        // looks up "a b".
        const QString imagePath = QUrl::fromPercentEncoding(path.mid(ImagePrefix.size()));
        QString mode;
        reply = serveImage(request, imagePath, &mode);
        if (!mode.isEmpty())
            entry.insert("misbehaviour", mode);
    }
    entry.insert("status", reply.status);
    // bodyLength counts a streamed length, so a default Huge reply logs 68157440 even though the
    // picture data is far smaller.
    entry.insert("bodyLength", reply.bodyLength());
    m_log.append(entry);
    return reply;
}

HttpReply HttpServer::serveImage(const HttpRequest &request, const QString &path, QString *mode)
{
    // Credentials are checked before the image lookup and before the store advances, so a refused
    // request gets 401 even for an unknown path and starts no new generation.
    if (!authorised(request)) {
        HttpReply reply = textReply(401, "authorisation required\n");
        reply.addHeader("WWW-Authenticate", "Basic realm=\"radar\"");
        return reply;
    }
    if (!m_store->contains(path))
        return textReply(404, "no such image\n");
    if (m_newPictureEveryRequest)
        m_store->advance();

    const std::optional<Misbehaviour> m = m_misbehaviours.take(path);
    if (m)
        *mode = Misbehaviour::modeName(m->mode);
    // The six modes listed only alter the normal reply; every other mode replaces it through
    // misbehave, whatever If-Modified-Since says.
    if (m && m->mode != Misbehaviour::Mode::Delay && m->mode != Misbehaviour::Mode::Drop &&
        m->mode != Misbehaviour::Mode::Interim && m->mode != Misbehaviour::Mode::Extra &&
        m->mode != Misbehaviour::Mode::Stray && m->mode != Misbehaviour::Mode::Forged)
        return misbehave(*m, path);

    const QByteArray lastModified = m_store->lastModified();
    HttpReply reply;
    // Only an exact byte match with the current Last-Modified gives 304; any other value gives the
    // full picture.
    if (request.header("If-Modified-Since") == lastModified) {
        reply.status = 304;
        reply.addHeader("Last-Modified", lastModified);
    } else {
        reply = gifReply(m_store->image(path), lastModified);
    }
    // Delay, drop, interim and extra spoil whatever the normal reply is, 304 included.
    if (m && (m->mode == Misbehaviour::Mode::Extra || m->mode == Misbehaviour::Mode::Stray)) {
        // The extra is a complete 200 reply for the same picture, due m->ms after this one. With
        // Stray it rides in front of the next reply if that reply comes before the timer; with
        // Extra it is held back until the current reply ends.
        reply.extraReply = serialisedPicture(m_store->image(path), lastModified);
        reply.extraAfterMs = m->ms;
        reply.extraAheadOfNext = m->mode == Misbehaviour::Mode::Stray;
    } else if (m && m->mode == Misbehaviour::Mode::Forged) {
        // A 1000-byte picture labelled text/html with a fixed old date, always queued ahead of the
        // next reply.
        reply.extraReply = serialisedPicture(gifOfSize(1000), "Fri, 01 Jan 1999 00:00:00 GMT", "text/html");
        reply.extraAfterMs = m->ms;
        reply.extraAheadOfNext = true;
    } else if (m && m->mode == Misbehaviour::Mode::Interim) {
        // Codes below 200 are used as given; any other code gives 103 with its Link header.
        reply.interimStatus = m->code < 200 ? m->code : 103;
    } else if (m && m->mode == Misbehaviour::Mode::Delay) {
        reply.delayMs = m->ms;
    } else if (m) {
        // Drop is the only mode left to reach this branch.
        reply.drop = m->at == Misbehaviour::DropPoint::Request   ? HttpReply::Drop::BeforeReply
                     : m->at == Misbehaviour::DropPoint::Headers ? HttpReply::Drop::AfterHeaders
                                                                 : HttpReply::Drop::MidBody;
    }
    return reply;
}

// Replies that replace the picture, whatever If-Modified-Since says.
HttpReply HttpServer::misbehave(const Misbehaviour &m, const QString &path)
{
    using Mode = Misbehaviour::Mode;
    const QByteArray lastModified = m_store->lastModified();
    switch (m.mode) {
    case Mode::NonGif: {
        QByteArray page = "<html><head><title>Radar unavailable</title></head><body>\n";
        // Paragraphs are added until the page reaches size - 15. padded cuts or fills it to
        // exactly that, and the 15-byte closing tags bring it to size, 2048 by default.
        const qint64 size = m.bytes >= 0 ? m.bytes : 2048;
        while (page.size() < size - 15)
            page += "<p>The radar picture is not available at the moment.</p>\n";
        HttpReply reply = gifReply(padded(page, size - 15) + "</body></html>\n", lastModified);
        reply.headers[0].second = "text/html";
        return reply;
    }
    case Mode::Gif89a: return gifReply(m_store->gif89Image(path), lastModified);
    case Mode::Png: {
        const QByteArray png = m_store->pngImage(path);
        // m.bytes cuts the PNG short; a negative value keeps it whole.
        HttpReply reply = gifReply(m.bytes >= 0 ? png.left(m.bytes) : png, lastModified);
        reply.headers[0].second = "image/png";
        return reply;
    }
    case Mode::Size1000:
    // Whole pictures of exactly 1000 or 1001 bytes.
    case Mode::Size1001: return gifReply(gifOfSize(m.mode == Mode::Size1000 ? 1000 : 1001), lastModified);
    case Mode::Prefix:
        // The text is cut or padded to m.bytes (64 by default) and placed in front of the real
        // picture.
        return gifReply(padded("garbage before the picture ", m.bytes >= 0 ? m.bytes : 64) + m_store->image(path),
                        lastModified);
    case Mode::Status: {
        // The body reads like "503 Service Unavailable\n". A set m.bytes becomes a streamed
        // length, so a larger size is made up with filler and a smaller one cuts the text.
        HttpReply reply = textReply(m.code, QByteArray::number(m.code) + ' ' + reasonPhrase(m.code) + '\n');
        if (m.code == 401)
            reply.addHeader("WWW-Authenticate", "Basic realm=\"radar\"");
        if (m.code == 304)
            reply.addHeader("Last-Modified", lastModified);
        if (m.bytes >= 0) {
            reply.streamedLength = m.bytes;
            reply.body.truncate(m.bytes);
        }
        return reply;
    }
    case Mode::NoLastModified: return gifReply(m_store->image(path), QByteArray());
    case Mode::NoContentLength: {
        const QByteArray image = m_store->image(path);
        HttpReply reply = gifReply(m.bytes >= 0 ? image.left(m.bytes) : image, lastModified);
        // Connection then closes after the body, the only end marker the client gets.
        reply.sendContentLength = false;
        return reply;
    }
    // Content-Length matches the cut body, so the response is complete on the wire while the
    // picture ends after 2000 bytes by default.
    case Mode::Cut: return gifReply(m_store->image(path).left(m.bytes >= 0 ? m.bytes : 2000), lastModified);
    case Mode::Gzip: {
        // The body is a gzip member of the picture, while Content-Type still says image/gif.
        HttpReply reply = gifReply(gzip(m_store->image(path)), lastModified);
        reply.addHeader("Content-Encoding", "gzip");
        return reply;
    }
    case Mode::Chunked: {
        HttpReply reply = gifReply(m_store->image(path), lastModified);
        // Without m.bytes the length is the qint64 maximum, so filler chunks keep following the
        // picture until the connection ends.
        reply.streamedLength = m.bytes >= 0 ? m.bytes : std::numeric_limits<qint64>::max();
        reply.body.truncate(reply.streamedLength);
        reply.sendContentLength = false;
        reply.chunked = true;
        return reply;
    }
    case Mode::Huge: {
        HttpReply reply = gifReply(m_store->image(path), lastModified);
        // The default of 65 MiB is 68157440 bytes, announced in Content-Length and made mostly of
        // filler.
        reply.streamedLength = m.bytes >= 0 ? m.bytes : qint64(65) << 20;
        reply.body.truncate(reply.streamedLength);
        return reply;
    }
    case Mode::Trickle: {
        HttpReply reply = gifReply(m_store->image(path), lastModified);
        // Spread over m.chunks pieces; with 0 chunks Connection sends the body at once.
        reply.trickleMs = m.ms > 0 ? m.ms : 2000;
        reply.trickleChunks = m.chunks;
        return reply;
    }
    case Mode::LastModified: return gifReply(m_store->image(path), m.value);
    case Mode::LongHeader: {
        HttpReply reply = gifReply(m_store->image(path), lastModified);
        const qint64 lines = m.chunks;
        // The default 200000 bytes over 4 lines gives four X-Filler headers of 50000 'a's each;
        // each header gets at least one byte.
        const qint64 each = qMax<qint64>(1, (m.bytes >= 0 ? m.bytes : 200000) / lines);
        for (qint64 i = 0; i < lines; ++i)
            reply.addHeader("X-Filler-" + QByteArray::number(i), QByteArray(each, 'a'));
        return reply;
    }
    // These modes only alter the normal reply in serveImage, so reaching misbehave with them falls
    // through to a 500.
    case Mode::Delay:
    case Mode::Drop:
    case Mode::Interim:
    case Mode::Extra:
    case Mode::Stray:
    case Mode::Forged: break;
    }
    return textReply(500, "unhandled misbehaviour\n");
}

HttpReply HttpServer::control(const QString &command, const QList<QPair<QString, QString>> &query)
{
    if (command == QLatin1String("misbehave")) {
        QString path, error;
        for (const auto &[name, value] : query)
            if (name == QLatin1String("path"))
                path = value;
        const std::optional<Misbehaviour> m = Misbehaviour::parse(query, &error);
        // A missing path is reported in place of any message from Misbehaviour::parse.
        if (path.isEmpty())
            error = QStringLiteral("no path given");
        if (!error.isEmpty())
            return textReply(400, error.toLatin1() + '\n');
        m_misbehaviours.set(path, *m);
        return textReply(200, "ok\n");
    }
    if (command == QLatin1String("reset")) {
        m_misbehaviours.reset();
        // m_connections and m_open are left alone, so connection numbers keep rising across
        // resets.
        m_log = QJsonArray();
        m_extrasSent = 0;
        return textReply(200, "ok\n");
    }
    if (command == QLatin1String("advance")) {
        int seconds = 1;
        for (const auto &[name, value] : query)
            if (name == QLatin1String("seconds"))
                seconds = qBound(1, value.toInt(), 366 * 24 * 3600);
        m_store->advance(seconds);
        // The reply body is the store's new Last-Modified value.
        return textReply(200, m_store->lastModified() + '\n');
    }
    if (command == QLatin1String("stats")) {
        QList<quint64> open = m_open.values();
        // Sorted so the stats list the open ids in a stable order.
        std::sort(open.begin(), open.end());
        QJsonArray openIds;
        for (const quint64 id : open)
            openIds.append(qint64(id));
        const QJsonObject stats{
            {"generation", qint64(m_store->generation())},
            {"lastModified", QString::fromLatin1(m_store->lastModified())},
            {"connections", qint64(m_connections)},
            {"open", openIds},
            {"extrasSent", qint64(m_extrasSent)},
            {"requests", m_log},
        };
        HttpReply reply = textReply(200, QJsonDocument(stats).toJson());
        reply.headers[0].second = "application/json";
        return reply;
    }
    if (command == QLatin1String("image")) {
        for (const auto &[name, value] : query)
            if (name == QLatin1String("path") && m_store->contains(value))
                return gifReply(m_store->image(value), m_store->lastModified());
        return textReply(404, "no such image\n");
    }
    return textReply(404, "unknown control command\n");
}
