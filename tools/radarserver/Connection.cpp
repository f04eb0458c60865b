/*
 * Runs one client connection as a small state machine. readRequests gathers bytes, parses each
 * header block and asks the handler for a reply. startReply settles the body length and any delay,
 * sendHeaders writes the interim and final heads, and sendMore writes the body, either at once
 * under a write-buffer cap or one timed piece at a time. finishReply schedules any unrequested
 * extra reply and, on keep-alive, returns to Reading for the next buffered request. m_state gates
 * the flow: requests are parsed only in Reading, body pushes happen only in Sending, and every
 * drop ends in close().
 */
#include "Connection.h"

#include <QTcpSocket>

namespace {

// Once more than this many bytes are buffered without the blank line that ends the header block,
// the request is refused with 431.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;
constexpr qint64 StreamPiece = 64 * 1024;
// No new piece is written while the socket already holds four pieces unsent, so a body of many
// megabytes is made and sent piece by piece and never held whole.
constexpr qint64 WriteBufferLimit = 4 * StreamPiece;

// Filler for streamed bodies; cheap to make at any offset.
QByteArray filler(qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    // Each byte depends only on its absolute offset, so piece boundaries don't show: offset 27
    // gives 'b' whether it starts a piece or sits inside one.
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char('a' + (offset + i) % 26);
    return bytes;
}

} // namespace

// Declared here because interimHead below uses it before its definition.
QByteArray reasonPhrase(int status);

namespace {

// What a server sends ahead of its final reply: a 103 names something to load
// early, as web servers with preloads do.
QByteArray interimHead(int status)
{
    // Status 0 means no interim reply, so the prefix is empty and the final status line goes
    // first.
    if (status == 0)
        return {};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (status == 103)
        head += "Link: </radar.css>; rel=preload; as=style\r\n";
    return head + "\r\n";
}

} // namespace

// Codes outside the list get the phrase "Status", so any number still yields a well-formed status
// line.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

Connection::Connection(QTcpSocket *socket, quint64 id, Handler handler, QObject *parent)
    : QObject(parent), m_socket(socket), m_id(id), m_handler(std::move(handler))
{
    // The socket becomes a child and dies with the connection, while its disconnected signal
    // deletes the connection. The readRequests call at the end picks up bytes that arrived before
    // readyRead was connected.
    socket->setParent(this);
    m_timer.setSingleShot(true);
    m_extraTimer.setSingleShot(true);
    connect(&m_extraTimer, &QTimer::timeout, this, [this] {
        // An extra due while a reply is delaying or sending stays in m_extra, and finishReply
        // sends it once that reply is done.
        if (m_state == State::Reading)
            sendExtra();
        // otherwise it follows the reply being sent
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        // A trickled body advances on m_timer alone, so socket progress never speeds it up.
        if (m_state == State::Sending && m_reply.trickleChunks == 0)
            sendMore();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    readRequests();
}

void Connection::readRequests()
{
    m_input += m_socket->readAll();
    // Handles every complete request already buffered (pipelining), but stops as soon as a reply
    // leaves Reading, for instance while delayed or partly sent; finishReply resumes the loop.
    while (m_state == State::Reading && m_socket->state() == QAbstractSocket::ConnectedState) {
        // The previous request's body is skipped first: with Content-Length 10 and 4 bytes
        // buffered, 4 are removed, m_discard becomes 6 and the loop waits for more.
        if (m_discard > 0) {
            const qint64 skip = qMin<qint64>(m_discard, m_input.size());
            m_input.remove(0, skip);
            m_discard -= skip;
            if (m_discard > 0)
                return;
        }
        // Stray line ends between requests are allowed.
        while (m_input.startsWith("\r\n"))
            m_input.remove(0, 2);
        // Not the start of a method (a TLS hello, say): refused at once, as web servers do.
        if (!m_input.isEmpty() && (m_input[0] < 'A' || m_input[0] > 'Z')) {
            fail(400);
            return;
        }
        // Nothing is parsed until the whole header block is buffered.
        qsizetype headerEnd = m_input.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (m_input.size() > MaxHeaderBytes)
                fail(431);
            return;
        }
        HttpRequest request;
        request.connectionId = m_id;
        if (!parseRequest(&request, headerEnd)) {
            fail(400);
            return;
        }
        m_input.remove(0, headerEnd + 4);
        // The body is never read, only skipped; a missing or non-numeric Content-Length gives 0.
        m_discard = request.header("Content-Length").trimmed().toLongLong();

        const QByteArray connection = request.header("Connection").toLower();
        // HTTP/1.1 stays open unless the client says close, HTTP/1.0 only when it asks for
        // keep-alive; startReply and fail may still turn it off.
        m_keepAlive = request.version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
        HttpReply reply = m_handler(request);
        // HEAD keeps the handler's status, headers and Content-Length but sends no body.
        if (request.method == "HEAD")
            reply.headOnly = true;
        startReply(std::move(reply));
    }
}

bool Connection::parseRequest(HttpRequest *request, qsizetype headerEnd)
{
    // Lines split on '\n' with any trailing '\r' stripped, so bare-LF requests are accepted. The
    // request line needs exactly three space-separated parts and an HTTP/1.x version, and each
    // header line needs a name before its colon; anything else returns false and becomes a 400.
    const QList<QByteArray> lines = m_input.left(headerEnd).split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
        return false;
    request->method = parts[0];
    request->target = parts[1];
    request->version = parts[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        request->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

void Connection::startReply(HttpReply reply)
{
    m_reply = std::move(reply);
    m_sent = 0;
    // Taken before a HEAD body is cleared, so a HEAD reply advertises the GET body's length.
    m_contentLength = m_reply.bodyLength();
    if (m_reply.headOnly || m_reply.status == 304) {
        m_reply.body.clear();
        m_reply.streamedLength = -1;
        m_reply.chunked = false;
        m_reply.trickleChunks = 0;
    }
    if (!m_reply.sendContentLength)
        m_keepAlive = false;
    // m_limit counts the body bytes actually written: 0 after clearing, half the length for a
    // mid-body drop (1001 becomes 500).
    m_limit = m_reply.bodyLength();
    if (m_reply.drop == HttpReply::Drop::MidBody)
        m_limit /= 2;
    if (m_reply.delayMs > 0) {
        m_state = State::Delaying;
        // m_timer also drives trickling, so earlier slots are disconnected and one timeout never
        // calls both sendHeaders and sendMore.
        m_timer.disconnect();
        connect(&m_timer, &QTimer::timeout, this, &Connection::sendHeaders);
        m_timer.start(m_reply.delayMs);
    } else {
        sendHeaders();
    }
}

void Connection::sendHeaders()
{
    // A drop before the reply writes nothing, not even the interim head.
    if (m_reply.drop == HttpReply::Drop::BeforeReply) {
        close();
        return;
    }
    m_state = State::Sending;
    QByteArray head = interimHead(m_reply.interimStatus);
    // An extra marked to go ahead is prepended so both replies leave in one write, and its timer
    // is stopped so it is not sent twice.
    if (m_extraAhead && !m_extra.isEmpty()) {
        m_extraTimer.stop();
        head.prepend(std::exchange(m_extra, QByteArray()));
        emit extraSent();
    }
    head += "HTTP/1.1 " + QByteArray::number(m_reply.status) + ' ' + reasonPhrase(m_reply.status) + "\r\n";
    for (const auto &[name, value] : m_reply.headers)
        head += name + ": " + value + "\r\n";
    // A 304 never carries Content-Length, even when sendContentLength is set.
    if (m_reply.sendContentLength && m_reply.status != 304)
        head += "Content-Length: " + QByteArray::number(m_contentLength) + "\r\n";
    if (m_reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
    if (m_reply.drop == HttpReply::Drop::AfterHeaders) {
        close();
        return;
    }
    if (m_reply.trickleChunks > 0 && m_limit > 0) {
        // Every piece, the first included, waits its share of the time.
        m_timer.disconnect();
        connect(&m_timer, &QTimer::timeout, this, &Connection::sendMore);
        // Integer division: 2000 ms over 3 chunks waits 666 ms before each piece.
        m_timer.start(m_reply.trickleMs / m_reply.trickleChunks);
        return;
    }
    sendMore();
}

// Writes the next part of the body: one piece per timer tick when trickling,
// otherwise as much as keeps the socket's write buffer modest.
void Connection::sendMore()
{
    const qint64 fixed = m_reply.body.size();
    if (m_reply.trickleChunks > 0) {
        // Ceiling division: a 1001-byte limit in 4 chunks gives pieces of 251, and the last piece
        // takes the remaining 248.
        const qint64 piece = qMax<qint64>(1, (m_limit + m_reply.trickleChunks - 1) / m_reply.trickleChunks);
        const qint64 n = qMin(piece, m_limit - m_sent);
        m_socket->write(m_reply.body.mid(m_sent, n));
        m_sent += n;
        if (m_sent < m_limit) {
            m_timer.start(m_reply.trickleMs / m_reply.trickleChunks);
            return;
        }
    } else {
        while (m_sent < m_limit && m_socket->bytesToWrite() < WriteBufferLimit) {
            // The fixed body goes in one write, capped by m_limit. Filler follows in StreamPiece
            // steps, with offsets counted from the end of the fixed part. In chunked mode each
            // write becomes its own chunk with a hex size line.
            const qint64 n = m_sent < fixed ? qMin(m_limit, fixed) - m_sent : qMin(StreamPiece, m_limit - m_sent);
            QByteArray piece = m_sent < fixed ? m_reply.body.mid(m_sent, n) : filler(m_sent - fixed, n);
            // A streamed body ends like a picture, with the GIF trailer byte.
            if (m_sent >= fixed && m_sent + n == m_reply.streamedLength)
                piece[n - 1] = ';';
            m_socket->write(m_reply.chunked ? QByteArray::number(n, 16) + "\r\n" + piece + "\r\n" : piece);
            m_sent += n;
        }
        if (m_sent < m_limit)
            return; // more when bytesWritten reports room
        // A mid-body drop leaves out the terminating zero chunk, so the chunked body stays
        // incomplete.
        if (m_reply.chunked && m_reply.drop != HttpReply::Drop::MidBody)
            m_socket->write("0\r\n\r\n");
    }
    if (m_reply.drop == HttpReply::Drop::MidBody)
        close();
    else
        finishReply();
}

void Connection::finishReply()
{
    // An extra whose timer fired during Delaying or Sending goes out now; one whose timer still
    // runs is left to that timer.
    if (!m_extra.isEmpty() && !m_extraTimer.isActive())
        sendExtra(); // it was due while this reply was sent
    if (m_reply.extraAfterMs >= 0) {
        // If an earlier extra's timer is still running, this replaces that extra and restarts the
        // timer.
        m_extra = m_reply.extraReply;
        m_extraAhead = m_reply.extraAheadOfNext;
        if (m_reply.extraAfterMs == 0)
            sendExtra();
        else
            m_extraTimer.start(m_reply.extraAfterMs);
    }
    // Resetting m_reply clears trickleChunks and the drop setting for the next request.
    m_reply = HttpReply();
    if (!m_keepAlive) {
        close();
        return;
    }
    m_state = State::Reading;
    // Bytes that arrived during the reply were already appended to m_input by readRequests, whose
    // loop skipped them; this call parses them.
    if (!m_input.isEmpty() || m_discard > 0 || m_socket->bytesAvailable() > 0)
        readRequests();
}

void Connection::sendExtra()
{
    // Once the socket has left the connected state nothing is written, the extra stays queued and
    // extraSent is not emitted.
    if (m_extra.isEmpty() || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(m_extra);
    // flush writes the extra at once instead of waiting for the event loop.
    m_socket->flush();
    m_extra.clear();
    emit extraSent();
}

void Connection::close()
{
    // Closing stops the readRequests loop and the bytesWritten slot. disconnectFromHost lets
    // pending data drain first, and the resulting disconnected signal deletes this object.
    m_state = State::Closing;
    m_timer.stop();
    m_socket->disconnectFromHost();
}

void Connection::fail(int status)
{
    HttpReply reply;
    reply.status = status;
    reply.body = reasonPhrase(status) + "\n";
    reply.addHeader("Content-Type", "text/plain");
    // Keep-alive is forced off, so the connection closes after the error reply and leaves any
    // later input unread.
    m_keepAlive = false;
    startReply(std::move(reply));
}
