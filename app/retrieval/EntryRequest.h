#pragma once

#include "config/ServerAddress.h"
#include "http/HttpRequest.h"
#include "state/State.h"

#include <optional>

namespace stormtap {

// The server a run asks, read from the settings once, when the run starts.
struct RunServer {
    ServerAddress address;
    int port = 0;
};

// None when the settings name no usable server.
std::optional<RunServer> runServer(const Settings &settings);

// The request for one fetch-list entry: its URL, the entry's Last-Modified as
// if-modified-since, the user name and the password.
HttpRequest entryRequest(const RunServer &server, const Settings &settings, const SelectionEntry &entry);

} // namespace stormtap
