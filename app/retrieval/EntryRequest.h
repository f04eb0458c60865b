#pragma once

#include "config/ServerAddress.h"
#include "http/HttpRequest.h"
#include "state/State.h"

namespace stormtap {

// The request for one fetch-list entry: its URL, the entry's Last-Modified as
// if-modified-since, the user name and the password.
HttpRequest entryRequest(const RunServer &server, const Settings &settings, const SelectionEntry &entry);

} // namespace stormtap
