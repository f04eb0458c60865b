/*
 * Binds a libcurl multi handle to the Qt event loop. curl's socket callback tells watch and
 * unwatch which sockets to poll, and its timer callback drives a single-shot QTimer. Each notifier
 * or timeout calls act, which runs curl_multi_socket_action and then hands finished transfers to
 * their Transfer objects. add creates the multi handle lazily; closeConnections destroys it when
 * no transfer is left, and the destructor always does. Sockets opened through openSocket are
 * tracked, so idle cached connections keep disabled notifiers in m_kept and can be peeked for
 * unasked bytes before the next request.
 */
#include "CurlSession.h"

#include <mutex>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace stormtap {

namespace {

void initCurlOnce()
{
    // call_once runs curl_global_init once per process, for whichever session comes first, even
    // across threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A notifier may be deleted from inside its own signal: it goes quiet at once
// and is deleted when control is back in the event loop.
void retire(QSocketNotifier *&notifier)
{
    // Disabling and disconnecting first keep a queued activation from reaching act after the
    // socket is gone. Clearing the pointer stops later calls from touching it.
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
    notifier = nullptr;
}

// What waits on a socket nobody reads from now.
enum class Waiting { Nothing, Bytes, EndOrError };
Waiting waitingOn(curl_socket_t socket)
{
    char byte = 0;
    // MSG_PEEK leaves the byte for curl, and MSG_DONTWAIT keeps the check from blocking. A return
    // of 0 means the peer closed, which is counted with errors as EndOrError.
    const ssize_t peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0)
        return Waiting::Bytes;
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Waiting::Nothing : Waiting::EndOrError;
}

// Restores the earlier value rather than false, so a guard opened inside another leaves the outer
// guard's true in place.
struct InCurl {
    explicit InCurl(bool &flag) : flag(flag), was(flag) { flag = true; }
    ~InCurl() { flag = was; }
    bool &flag;
    bool was;
};

} // namespace

// At least one connection is allowed. The timer is single-shot because curl's timer callback sets
// each new deadline itself.
CurlSession::CurlSession(int maxConnections, qint64 replyBudgetBytes, QObject *parent)
    : QObject(parent), m_maxConnections(std::max(1, maxConnections)), m_budget(replyBudgetBytes)
{
    initCurlOnce();
    m_timer.setSingleShot(true);
    // CURL_SOCKET_TIMEOUT tells curl to run whatever is due by time rather than by socket.
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlSession::~CurlSession() { destroyMulti(); }

TlsWatch &CurlSession::newTlsWatch()
{
    // Each watch is held by unique_ptr, so the reference handed out stays valid as the vector
    // grows.
    m_tlsWatches.push_back(std::make_unique<TlsWatch>());
    return *m_tlsWatches.back();
}

void CurlSession::createMulti()
{
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    // Both limits use m_maxConnections: with the default of 1, a server gets one connection and
    // the cache keeps one.
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(m_maxConnections));
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, long(m_maxConnections));
    // Plain HTTP/1.1: one request per connection at a time.
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, long(CURLPIPE_NOTHING));
}

void CurlSession::destroyMulti()
{
    if (!m_multi)
        return;
    {
        // Cleanup can close sockets through closeSocket; the guard makes inCurl report true
        // meanwhile.
        InCurl guard(m_inCurl);
        curl_multi_cleanup(m_multi);
    }
    m_multi = nullptr;
    m_running = 0;
    m_transfers = 0;
    m_transferOrigins.clear();
    m_timer.stop();
    // Notifiers of both running and kept sockets are retired rather than deleted, because this can
    // run from a transferDone inside one of their signals.
    for (auto *watches : {&m_watches, &m_kept}) {
        for (auto &entry : *watches) {
            retire(entry.second.read);
            retire(entry.second.write);
        }
        watches->clear();
    }
}

bool CurlSession::add(CURL *easy, Transfer *transfer, const QString &origin)
{
    if (!m_multi)
        createMulti();
    // CURLOPT_PRIVATE carries the Transfer, so collectEnded can find it from the finished handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    if (!m_multi || curl_multi_add_handle(m_multi, easy) != CURLM_OK)
        return false;
    m_transferOrigins[easy] = origin;
    ++m_transfers; // curl asks for its first timeout at once
    return true;
}

void CurlSession::remove(CURL *easy)
{
    if (!m_multi)
        return;
    InCurl guard(m_inCurl);
    // The count drops only for a handle that curl actually removed, and never below zero.
    if (curl_multi_remove_handle(m_multi, easy) == CURLM_OK && m_transfers > 0)
        --m_transfers;
    m_transferOrigins.erase(easy);
}

void CurlSession::closeConnections()
{
    // Without transfers the cache is all there is: it goes with the handle,
    // and the next request makes a new one.
    if (m_multi && m_transfers == 0)
        destroyMulti();
}

void CurlSession::trackSockets(CURL *easy)
{
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlSession::openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlSession::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
}

bool CurlSession::bytesWaitingAfter(CURL *easy) const
{
    // A connection still watched was handed straight on to a waiting request.
    for (const auto &[socket, kept] : m_kept) {
        if (kept.easy == easy)
            return waitingOn(socket) == Waiting::Bytes;
    }
    return false;
}

CurlSession::KeptCheck CurlSession::checkKeptConnections()
{
    KeptCheck check;
    // Every tracked socket not in m_watches is an idle cached connection; one with nothing waiting
    // is left alone.
    for (const curl_socket_t socket : m_sockets) {
        if (m_watches.count(socket))
            continue; // a running transfer's own: what waits there is its reply
        const Waiting waiting = waitingOn(socket);
        if (waiting == Waiting::Nothing)
            continue;
        check.doubtful = true;
        // A reply, not the server's close: the server sent what nobody asked for.
        const auto kept = m_kept.find(socket);
        // Only bytes blame the server; a closed or failed socket makes the check doubtful without
        // naming anyone. distrust is true once per origin, so each is named only the first time.
        if (waiting == Waiting::Bytes && kept != m_kept.end() && distrust(kept->second.origin))
            check.newlyDistrusted << kept->second.origin;
    }
    return check;
}

bool CurlSession::distrust(const QString &origin)
{
    // An empty origin is never recorded.
    if (origin.isEmpty() || m_distrusted.contains(origin))
        return false;
    m_distrusted << origin;
    return true;
}

bool CurlSession::connected(CURL *easy) const
{
    for (const auto &[socket, watch] : m_watches) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // getpeername succeeds only once the socket is connected, so a socket still connecting
        // does not count.
        if (watch.easy == easy && ::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length) == 0)
            return true;
    }
    return false;
}

curl_socket_t CurlSession::openSocket(void *self, curlsocktype, curl_sockaddr *address)
{
    // SOCK_CLOEXEC keeps the socket out of child processes. Recording the number tells the
    // connections apart from curl's other sockets.
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        static_cast<CurlSession *>(self)->m_sockets.insert(socket);
    return socket;
}

int CurlSession::closeSocket(void *self, curl_socket_t socket)
{
    static_cast<CurlSession *>(self)->socketClosed(socket);
    return ::close(socket);
}

void CurlSession::socketClosed(curl_socket_t socket)
{
    // Its number may come back for another socket: nothing may watch it then.
    m_sockets.erase(socket);
    // The socket may be running or kept, so both maps are searched.
    for (auto *watches : {&m_watches, &m_kept}) {
        const auto found = watches->find(socket);
        if (found != watches->end()) {
            retire(found->second.read);
            retire(found->second.write);
        }
    }
    m_kept.erase(socket);
}

void CurlSession::act(curl_socket_t socket, int events)
{
    if (!m_multi || m_inCurl)
        return; // a notifier that fires inside curl fires again afterwards
    {
        InCurl guard(m_inCurl);
        // curl updates m_running. Finished transfers are collected after the guard ends, so
        // transferDone may call remove, add or closeConnections.
        curl_multi_socket_action(m_multi, socket, events, &m_running);
    }
    collectEnded();
}

void CurlSession::collectEnded()
{
    int left = 0;
    // Checked on every pass, because a transferDone may destroy the multi handle through
    // closeConnections.
    while (m_multi) {
        CURLMsg *message = curl_multi_info_read(m_multi, &left);
        if (!message)
            break;
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer *transfer = nullptr;
        // Returns the pointer that add stored with CURLOPT_PRIVATE.
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char **>(&transfer));
        const CURLcode result = message->data.result;
        // The transfer takes its handle out and may start the next one.
        if (transfer)
            transfer->transferDone(result);
    }
}

void CurlSession::watch(CURL *easy, curl_socket_t socket, int what)
{
    auto found = m_watches.find(socket);
    if (found == m_watches.end()) {
        Watch taken;
        // A socket new to the running set takes over the disabled notifiers kept for it instead of
        // making new ones.
        const auto kept = m_kept.find(socket);
        if (kept != m_kept.end()) {
            taken = kept->second;
            m_kept.erase(kept);
        }
        found = m_watches.emplace(socket, taken).first;
    }
    Watch &w = found->second;
    w.easy = easy;
    // The origin comes from the transfer using the socket now, so a kept connection names the
    // server it last served.
    if (const auto origin = m_transferOrigins.find(easy); origin != m_transferOrigins.end())
        w.origin = origin->second;
    // CURL_POLL_IN, OUT and INOUT map to the read and write notifiers; an unwanted direction is
    // disabled, not deleted.
    setWatching(w.read, socket, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    setWatching(w.write, socket, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlSession::setWatching(QSocketNotifier *&notifier, curl_socket_t socket, QSocketNotifier::Type type, bool wanted)
{
    if (!wanted) {
        if (notifier)
            notifier->setEnabled(false);
        return;
    }
    if (notifier) {
        notifier->setEnabled(true);
        return;
    }
    notifier = new QSocketNotifier(qintptr(socket), type, this);
    const int event = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
    // Each notifier passes its own socket and direction, so curl learns which event happened on
    // which socket.
    connect(notifier, &QSocketNotifier::activated, this, [this, socket, event] { act(socket, event); });
}

void CurlSession::unwatch(curl_socket_t socket)
{
    const auto found = m_watches.find(socket);
    if (found == m_watches.end())
        return;
    Watch w = found->second;
    m_watches.erase(found);
    if (!m_sockets.count(socket)) {
        // Not one of the connections (curl's own): it is not kept.
        retire(w.read);
        retire(w.write);
        return;
    }
    // A connection that curl keeps open has its notifiers disabled and moved to m_kept, where
    // checkKeptConnections and the next watch find them.
    for (QSocketNotifier *notifier : {w.read, w.write}) {
        if (notifier)
            notifier->setEnabled(false);
    }
    m_kept[socket] = std::move(w);
}

int CurlSession::socketCallback(CURL *easy, curl_socket_t socket, int what, void *self, void *)
{
    auto *session = static_cast<CurlSession *>(self);
    // CURL_POLL_REMOVE means curl no longer needs the socket polled; any other value sets the
    // wanted directions anew.
    if (what == CURL_POLL_REMOVE)
        session->unwatch(socket);
    else
        session->watch(easy, socket, what);
    return 0;
}

int CurlSession::timerCallback(CURLM *, long ms, void *self)
{
    auto *session = static_cast<CurlSession *>(self);
    // A negative ms means curl wants no timeout. Others are capped at one day (86400000 ms), which
    // fits the int that start takes; 0 fires on the next pass of the event loop.
    if (ms < 0)
        session->m_timer.stop();
    else
        session->m_timer.start(int(std::min(ms, long(24 * 3600 * 1000))));
    return 0;
}

} // namespace stormtap
