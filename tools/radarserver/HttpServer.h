#pragma once

#include "HttpMessage.h"
#include "ImageStore.h"
#include "Misbehaviour.h"

#include <QJsonArray>
#include <QSet>
#include <QSslConfiguration>
#include <QTcpServer>

#include <memory>

// Serves the pictures of an ImageStore under /graphics/nexrad/<path> with
// Last-Modified, If-Modified-Since and optional Basic authentication, and the
// test control interface under /control/ (see README.md).
class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(ImageStore *store, QObject *parent = nullptr);

    void setCredentials(const QString &user, const QString &password);
    MisbehaviourTable &misbehaviours() { return m_misbehaviours; }
    // Every image request that passes the credential check begins a new
    // generation first, so no two replies carry the same picture (for
    // measuring stores that keep nothing twice).
    void setNewPictureEveryRequest(bool on) { m_newPictureEveryRequest = on; }
    // Sends each segment at once (TCP_NODELAY), as a production server does;
    // off, the end of a reply may wait for the client's delayed acknowledgement.
    void setNoDelay(bool on) { m_noDelay = on; }

    // Speak HTTPS instead, on the same port, control interface included.
    void useTls(const QSslConfiguration &configuration);
    bool listen(quint16 port);
    quint16 port() const { return m_server->serverPort(); }
    QString errorString() const { return m_server->errorString(); }

private:
    void acceptConnections();
    HttpReply handle(const HttpRequest &request);
    HttpReply serveImage(const HttpRequest &request, const QString &path, QString *mode);
    HttpReply misbehave(const Misbehaviour &m, const QString &path);
    HttpReply control(const QString &command, const QList<QPair<QString, QString>> &query);
    bool authorised(const HttpRequest &request) const;

    std::unique_ptr<QTcpServer> m_server;
    ImageStore *m_store;
    MisbehaviourTable m_misbehaviours;
    QByteArray m_expectedCredentials; // "user:password", empty when no login is needed
    bool m_newPictureEveryRequest = false;
    bool m_noDelay = false;
    quint64 m_connections = 0;
    quint64 m_extrasSent = 0; // unrequested replies written out (mode extra)
    QSet<quint64> m_open; // numbers of the connections not yet closed
    QJsonArray m_log;
};
