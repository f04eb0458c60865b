#pragma once

#include <QImage>
#include <QString>

namespace stormtap::viewer {

// The frame with `time` written in its lower left corner on a solid band.
// Band and text take the frame's own darkest and brightest colours (black and
// white when those are too alike, or when the frame has more than 256 colours)
// and are drawn without smoothing, so that the label adds no colour to the
// frame's palette. An 8-bit frame stays 8-bit.
QImage withTimeLabel(const QImage &frame, const QString &time);

} // namespace stormtap::viewer
