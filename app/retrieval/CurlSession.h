#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <unordered_map>

class QSocketNotifier;

namespace stormtap {

// libcurl's multi interface driven by the Qt event loop: curl says which
// sockets to watch and when to call it back; socket notifiers and one timer do
// the watching. Its transfers share one connection cache, so requests to the
// same server reuse a connection while it stays open.
class CurlSession : public QObject {
    Q_OBJECT
public:
    // maxConnections bounds the connections to one server, open or kept.
    explicit CurlSession(int maxConnections = 1, QObject *parent = nullptr);
    ~CurlSession() override;

    // Told when a transfer has ended, outside every curl callback.
    class Transfer {
    public:
        virtual ~Transfer() = default;
        virtual void transferDone(CURLcode result) = 0;
    };

    // False when curl refuses the transfer.
    bool add(CURL *easy, Transfer *transfer);
    // Ends the transfer at once; a transfer cut off this way closes its connection.
    void remove(CURL *easy);
    // Closes every kept connection (the running transfers keep theirs until they end).
    void closeConnections();

    // True inside curl: nothing may call into the multi handle then.
    bool inCurl() const { return m_inCurl; }

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    void createMulti();
    void destroyMulti();
    void act(curl_socket_t socket, int events);
    void collectEnded();
    void watch(curl_socket_t socket, int what);
    void unwatch(curl_socket_t socket);
    static int socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *);
    static int timerCallback(CURLM *, long ms, void *self);

    CURLM *m_multi = nullptr;
    int m_maxConnections;
    int m_running = 0;
    int m_transfers = 0; // handles added and not yet removed
    bool m_inCurl = false;
    QTimer m_timer;
    std::unordered_map<curl_socket_t, Watch> m_watches;
};

} // namespace stormtap
