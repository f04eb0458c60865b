#pragma once

#include <QDateTime>
#include <QImage>

namespace stormtap::viewer {

// The frame with the time its picture was stored written in its lower left
// corner, on a dark band that any radar colour leaves readable.
QImage withTimeLabel(const QImage &frame, const QDateTime &stored);

} // namespace stormtap::viewer
