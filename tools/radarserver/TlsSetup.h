#pragma once

#include <QSslConfiguration>
#include <QString>

#include <optional>

// The server side of HTTPS: a certificate (PEM, perhaps followed by its chain)
// and its private key (PEM, unencrypted). Returns the configuration, or nothing
// with the reason in `error`.
std::optional<QSslConfiguration> serverTlsConfiguration(const QString &certificateFile, const QString &keyFile,
                                                        QString *error);
