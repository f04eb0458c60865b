#pragma once

#include <QString>

#include <cstring>

namespace stormtap {

// The system's words for an errno value, in the user's language, as messages
// quote them after the path they concern.
inline QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace stormtap
