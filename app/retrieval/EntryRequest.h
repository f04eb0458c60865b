#pragma once

#include "HttpRequest.h"
#include "state/State.h"

#include <optional>

namespace stormtap {

// The request for one fetch-list entry: its URL, the entry's Last-Modified as
// if-modified-since, the user name and the password. None when the settings
// name no usable server.
std::optional<HttpRequest> entryRequest(const Settings &settings, const SelectionEntry &entry);

} // namespace stormtap
