#pragma once

#include "ReplyBudget.h"
#include "TlsWatch.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <curl/curl.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace stormtap {

// libcurl's multi interface driven by the Qt event loop: curl says which
// sockets to watch and when to call it back; socket notifiers and one timer do
// the watching. Its transfers share one connection cache, so requests to the
// same server reuse a connection while it stays open.
class CurlSession : public QObject {
    Q_OBJECT
public:
    // maxConnections bounds the connections to one server, open or kept.
    explicit CurlSession(int maxConnections = 1, qint64 replyBudgetBytes = ReplyBudget::DefaultBytes,
                         QObject *parent = nullptr);
    ~CurlSession() override;

    // Told when a transfer has ended, outside every curl callback.
    class Transfer {
    public:
        virtual ~Transfer() = default;
        virtual void transferDone(CURLcode result) = 0;
    };

    // False when curl refuses the transfer. `origin` ("http://host:port") is
    // where it goes: the server its connections belong to.
    bool add(CURL *easy, Transfer *transfer, const QString &origin);
    // Ends the transfer at once; a transfer cut off this way closes its connection.
    void remove(CURL *easy);
    // Closes every kept connection (the running transfers keep theirs until they end).
    void closeConnections();

    // Lets the session know the sockets of `easy`'s connections.
    void trackSockets(CURL *easy);
    // Before a request: a kept connection on which bytes are already waiting (a
    // reply nobody asked for, or the server's close) would hand them to the next
    // request as its reply, and libcurl takes such a connection for alive. When
    // one is kept, `doubtful` is set: the request then goes on a new connection,
    // and the doubtful one is the oldest, the first to go when a new one needs
    // room. A server whose kept connection holds bytes sent a reply nobody asked
    // for, and is distrusted from then on: `newlyDistrusted` names it.
    struct KeptCheck {
        bool doubtful = false;
        QStringList newlyDistrusted;
    };
    KeptCheck checkKeptConnections();
    // After `easy`'s transfer: true when bytes (a reply, not the end) already
    // wait on its connection, kept for a next request and not yet taken up by one.
    bool bytesWaitingAfter(CURL *easy) const;

    // Servers caught sending a reply nobody asked for, by origin: each later
    // request to one goes on a new connection of its own, closed after its reply.
    bool distrusts(const QString &origin) const { return m_distrusted.contains(origin); }
    // True when `origin` was trusted until now.
    bool distrust(const QString &origin);

    // True once a socket of `easy`'s running transfer has reached its server.
    bool connected(CURL *easy) const;

    // A watch for one client's handshakes. It lives as long as the session, so
    // that a connection the client leaves behind never reports to a freed one.
    TlsWatch &newTlsWatch();

    // The memory all of this session's replies share.
    ReplyBudget &budget() { return m_budget; }

    // True inside curl: nothing may call into the multi handle then.
    bool inCurl() const { return m_inCurl; }

private:
    struct Watch {
        CURL *easy = nullptr; // the transfer using it; of a kept connection, the one that used it last
        QString origin;       // the server the connection belongs to
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    void createMulti();
    void destroyMulti();
    void act(curl_socket_t socket, int events);
    void collectEnded();
    void watch(CURL *easy, curl_socket_t socket, int what);
    void setWatching(QSocketNotifier *&notifier, curl_socket_t socket, QSocketNotifier::Type type, bool wanted);
    void unwatch(curl_socket_t socket);
    void socketClosed(curl_socket_t socket);
    static int socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *);
    static int timerCallback(CURLM *, long ms, void *self);
    static curl_socket_t openSocket(void *self, curlsocktype purpose, curl_sockaddr *address);
    static int closeSocket(void *self, curl_socket_t socket);

    CURLM *m_multi = nullptr;
    int m_maxConnections;
    int m_running = 0;
    int m_transfers = 0; // handles added and not yet removed
    bool m_inCurl = false;
    QTimer m_timer;
    ReplyBudget m_budget;
    std::vector<std::unique_ptr<TlsWatch>> m_tlsWatches;
    std::unordered_map<curl_socket_t, Watch> m_watches; // the sockets of running transfers
    // The quiet notifiers of kept connections, taken up again by the next
    // request on the same connection rather than made anew for each.
    std::unordered_map<curl_socket_t, Watch> m_kept;
    std::unordered_set<curl_socket_t> m_sockets;           // every socket curl has open
    std::unordered_map<CURL *, QString> m_transferOrigins; // where each added transfer goes
    QStringList m_distrusted;                              // few: a list is quickest
};

} // namespace stormtap
