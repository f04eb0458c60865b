#pragma once

namespace stormtap {

// The connections to the server a round side by side may use when the user
// names no number (--parallel alone).
inline constexpr int DefaultConnections = 6;

} // namespace stormtap
