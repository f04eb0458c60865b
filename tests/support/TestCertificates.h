#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Certificates made at test time with the openssl command, valid for two days
// from now: a certificate authority of the test's own and server certificates,
// signed by it or by nobody. Nothing that expires is kept in the source tree.
class TestCertificates {
public:
    struct Pair {
        QString certificate;
        QString key;
    };

    // The authority; its certificate is authority().
    bool makeAuthority()
    {
        return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", path("ca.key"), "-out", authority(), "-days", "2", "-subj",
                        "/CN=Stormtap Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"});
    }
    QString authority() const { return path("ca.pem"); }

    // A server certificate named `name` for `altName` ("IP:127.0.0.1", "DNS:radar.example.org"),
    // signed by the authority, or by itself when `selfSigned`.
    Pair makeServer(const QString &name, const QString &altName, bool selfSigned = false)
    {
        const Pair pair{path(name + ".pem"), path(name + ".key")};
        const QString extensions = path(name + ".ext");
        QFile file(extensions);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // No altName: a certificate with a common name only, as before subject alternative names.
        file.write(((altName.isEmpty() ? QString() : "subjectAltName=" + altName + "\n") +
                    "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                       .toLatin1());
        file.close();
        const QStringList key{"-newkey", "ec",    "-pkeyopt",   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                              pair.key,  "-subj", "/CN=" + name};
        if (selfSigned) {
            if (!openssl(QStringList{"req", "-x509"} + key +
                         QStringList{"-out", pair.certificate, "-days", "2", "-addext", "subjectAltName=" + altName}))
                return {};
            return pair;
        }
        if (!openssl(QStringList{"req"} + key + QStringList{"-out", path(name + ".csr")}) ||
            !openssl({"x509", "-req", "-in", path(name + ".csr"), "-CA", authority(), "-CAkey", path("ca.key"),
                      "-CAcreateserial", "-out", pair.certificate, "-days", "2", "-extfile", extensions}))
            return {};
        return pair;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString error; // what the openssl command said when it failed

private:
    bool openssl(const QStringList &arguments)
    {
        const QString program = QStandardPaths::findExecutable("openssl");
        if (program.isEmpty()) {
            error = "no openssl command";
            return false;
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            error = QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
};
