#pragma once

#include <QImage>
#include <QVector>

#include <optional>

namespace stormtap::viewer {

// The distinct colours of a picture (alpha ignored), or none when it has more than 256.
std::optional<QVector<QRgb>> distinctColours(const QImage &image);

// At most `most` colours that stand for the picture's: median cut over its
// colour histogram, each box's weighted mean. For pictures of more colours
// than a GIF frame can hold.
QVector<QRgb> quantizedColours(const QImage &image, int most = 256);

// The picture in 8 bits over `palette`: each pixel takes the palette's colour
// nearest to it (its own, when the palette holds it), without dithering.
QImage mapToPalette(const QImage &image, const QVector<QRgb> &palette);

} // namespace stormtap::viewer
