#pragma once

#include "state/State.h"

#include <QString>

#include <optional>

namespace stormtap {

// The web server as the "WWW Server" field names it: a host name, an IPv4
// address or an IPv6 address in brackets, "https://" in front for a server that
// speaks TLS, and perhaps a port.
// "http://" in front means the same as a bare host.
struct ServerAddress {
    bool secure = false; // https
    QString host;        // an IPv6 address keeps its brackets
    std::optional<int> port;
};

// What Save and a fetch make of the field. Blanks around it, trailing "/" and a
// leading "http://" are habits, not mistakes, and are taken away; anything else
// that is no host name is a problem that says what to type instead.
struct ServerField {
    QString cleaned;                      // the field as it is kept: the habits gone, "https://" and a port as typed
    std::optional<ServerAddress> address; // none for an empty field or a problem
    QString problem;                      // empty when the field can be used or is empty
};

ServerField parseServerField(const QString &field);

// The ports a server can listen on.
constexpr int LowestPort = 1;
constexpr int HighestPort = 65535;
bool isPortNumber(qint64 number);

// "a whole number from 1 to 65535": what a typed port must be, as the messages
// about the Port field and the server field's port say it.
QString portRangeWords();

// The one rule for a port, in the Port field and after the server's colon:
// decimal digits (blanks around them allowed), 1 to 65535.
std::optional<int> parsePort(const QString &text);

// The port a request goes to: the field's own port first; otherwise the Port
// setting, except that an https server on port 80 is asked on 443, since 80
// never speaks TLS.
int effectivePort(const ServerAddress &address, int portSetting);

// The URL of an image path below the server's radar-graphics directory.
QString imageUrl(const ServerAddress &address, int port, const QString &imagePath);

// The server a run asks, read from the settings once, when the run starts.
struct RunServer {
    ServerAddress address;
    int port = 0;
};

// None when the settings name no usable server.
std::optional<RunServer> runServer(const Settings &settings);

} // namespace stormtap
