#pragma once

#include "pictures/WholePicture.h"
#include "state/FetchOutcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace stormtap {

// One GET as HTTP1 sends it.
struct HttpRequest {
    QString url;             // http:// or https://
    QString ifModifiedSince; // sent only when not empty and free of control characters
    QString userName;        // sent with the request as HTTP Basic, when either is set
    QString password;
    qint64 maxBodyBytes = LargestPictureBytes;
    // The WWW Server's scheme, host and port, to which alone its user name and
    // password go: a 401 from there rejects them (or their absence).
    bool toWwwServer = true;

    bool carriesCredentials() const { return !userName.isEmpty() || !password.isEmpty(); }
};

// How one request ended: a whole reply to judge, or the outcome that ends the
// fetch without one (not modified, an error status, a network cause, too large,
// compressed).
struct HttpEnd {
    std::optional<FetchOutcome> failure; // none: the reply below is whole
    QByteArray body;
    QString lastModified; // the reply's last Last-Modified header, as sent
};

} // namespace stormtap
