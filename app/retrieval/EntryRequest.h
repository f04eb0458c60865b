#pragma once

#include "state/State.h"

namespace stormtap {

class HTTP1;

// Gives HTTP1 the settings of the request for one fetch-list entry: its URL, the
// entry's Last-Modified as if-modified-since, the user name and the password.
// False, with nothing set, when the settings name no usable server.
bool setUpEntryRequest(HTTP1 &http, const Settings &settings, const SelectionEntry &entry);

} // namespace stormtap
