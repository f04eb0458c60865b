#pragma once

#include "LoopChoice.h"

#include <QString>

#include <utility>
#include <vector>

namespace stormtap::viewer {

// The loop lengths offered, in the order shown.
const std::vector<std::pair<QString, LoopChoice>> &offeredLoopLengths();

// Where the loop's choices are kept in the viewer's settings.
namespace LoopSettingKeys {
inline const QString Length = QStringLiteral("loop/length");
inline const QString Speed = QStringLiteral("loop/framesPerSecond");
inline const QString Dwell = QStringLiteral("loop/dwellMs");
inline const QString Time = QStringLiteral("loop/timeOnSavedFrames");
} // namespace LoopSettingKeys

} // namespace stormtap::viewer
