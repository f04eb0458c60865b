/*
 * Runs the radar server as a child process for a test and talks to it over HTTP. start() writes a
 * three-site catalogue into a temporary directory, launches the server through startRadarServer
 * with a 160x120 picture size and the given credential arguments, and keeps the port it reports.
 * control() and the helpers built on it then query the server's /control/ paths on that port. The
 * destructor kills a server that is still running.
 */
#pragma once

#include "RadarServerProcess.h"

#include <QByteArray>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

// The local radar server (tools/radarserver) in a process of its own, on a free
// port of 127.0.0.1, with a small catalogue and credentials demo / secret.
class RadarServer {
public:
    // Each catalogue line holds a quoted name, a quoted code and a number, ended by CRLF.
    static constexpr const char *Sites = "\"KENX Albany, NY\",\"KENX\",1\r\n"
                                         "\"KABR Aberdeen, SD\",\"KABR\",32\r\n"
                                         "\"KFFC Atlanta, GA\",\"KFFC\",8\r\n";

    // Passing `extra` replaces the default credentials as a whole, so a list without --user and
    // --password leaves them out.
    bool start(const QStringList &extra = {"--user", "demo", "--password", "secret"})
    {
        // The temporary directory is made with the object; if that failed, nothing is started and
        // port stays 0.
        if (!m_dir.isValid())
            return false;
        QFile sites(m_dir.filePath("SITES.DAT"));
        if (!sites.open(QIODevice::WriteOnly))
            return false;
        sites.write(Sites);
        sites.close();
        port = startRadarServer(m_process, QStringLiteral(RADARSERVER_PATH),
                                QStringList{"--sites", sites.fileName(), "--size", "160x120"} + extra);
        // startRadarServer returns 0 when the server did not start or did not name its port, so a
        // zero port is the only failure signal.
        return port != 0;
    }

    ~RadarServer()
    {
        // Only a server still running is killed, and the wait of up to five seconds lets it end
        // before m_process is destroyed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // A /control/ request, e.g. "misbehave?path=KENX&mode=status&code=500".
    QByteArray control(const QString &command)
    {
        QNetworkReply *reply = m_network.get(
            QNetworkRequest(QUrl(QStringLiteral("%1://127.0.0.1:%2/control/%3").arg(scheme).arg(port).arg(command))));
        reply->ignoreSslErrors(); // the test's own control channel, whatever certificate it was given
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A ten-second timer ends the wait if no reply comes; the body read below is then whatever
        // arrived, possibly empty.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A reply that has already finished would not emit finished again, so the loop runs only
        // while it has not.
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    QByteArray image(const QString &path) { return control(QStringLiteral("image?path=") + path); }
    // A body that is not a JSON object gives an empty object, so requests() then returns an empty
    // array.
    QJsonObject stats() { return QJsonDocument::fromJson(control(QStringLiteral("stats"))).object(); }
    QJsonArray requests() { return stats().value(QStringLiteral("requests")).toArray(); }

    quint16 port = 0;
    QString scheme = QStringLiteral("http"); // "https" for a server started with --tls-cert

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QNetworkAccessManager m_network;
};
