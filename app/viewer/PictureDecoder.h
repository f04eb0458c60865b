#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace stormtap::viewer {

// A decoded picture, or why there is none ("missing", "cut short", "not a GIF").
struct Picture {
    QImage image;
    QString problem;
    bool ownSize = false; // at the picture's own size and in its own colours, whatever it is drawn at
    bool ok() const { return problem.isEmpty(); }
};

// A loop keeps frames of at most this many pixels at their own size, 8 bits
// each where they have at most 256 colours, and scales them as it paints them:
// 240 frames of 760 × 570 take 104 MB whatever the window's size. Larger
// pictures are decoded at the size they are drawn, as tiles are.
constexpr qint64 LargestOwnSizeFrame = qint64(1280) * 1024;

// Files larger than LargestPictureBytes (WholePicture.h) are not read at all.
// No picture is held larger than this on either side, whatever its file says:
// a small file can claim a huge canvas.
constexpr int LargestSide = 4096;

// Checks the bytes of a GIF picture and decodes its first frame. It is scaled
// while it is decoded, line by line and keeping its shape, to fit `fitInto`
// (when valid) and LargestSide, so that a picture never exists at a size larger
// than it is drawn; one smaller than `fitInto` is scaled up to it. A picture that is not whole
// (WholePicture.h), or whose image data ends before its last line, counts as
// cut short.
Picture decodePictureBytes(const QByteArray &bytes, QSize fitInto = QSize());

// Reads and decodes the file as above. Safe on any thread.
Picture decodePicture(const QString &path, QSize fitInto = QSize());

// A loop's frame: at its own size and colours when it has at most
// LargestOwnSizeFrame pixels (`ownSizeUpTo` pixels for an export), else as
// decodePicture does for `fitInto`. Safe on any thread.
Picture decodeFrame(const QString &path, QSize fitInto, qint64 ownSizeUpTo = LargestOwnSizeFrame);

// True when the bytes start with the PNG signature.
bool hasPngSignature(const QByteArray &bytes);

// The size a picture of `size` is decoded at for `fitInto`: never larger than
// its own size, LargestSide or `fitInto`, its shape kept. (A smaller picture is
// then scaled up to `fitInto`.)
QSize decodedSize(QSize size, QSize fitInto);

} // namespace stormtap::viewer
