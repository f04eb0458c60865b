#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace stormtap::viewer {

// Decodes the first frame of GIF bytes, one line at a time (giflib reads the
// file's records, GifLzw the pixels), into an image of the size `sizeFor`
// gives for the picture's canvas: each line is averaged into the smaller image
// as it arrives, so that a picture of any canvas size needs only one line and
// the result in memory.
struct ScaledGif {
    QImage image;
    bool cutShort = false; // the data ended before the last line
    QString error;         // anything else that stopped the decoding
};
ScaledGif readScaledGif(const QByteArray &bytes, QSize (*sizeFor)(QSize canvas, QSize fitInto), QSize fitInto);

// Decodes the first frame at the canvas's own size in its own colours: an
// 8-bit picture whose colour table is the frame's (transparent pixels black).
ScaledGif readIndexedGif(const QByteArray &bytes);

// The canvas size a GIF's header gives, read before anything is decoded.
QSize gifCanvasSize(const QByteArray &bytes);

} // namespace stormtap::viewer
