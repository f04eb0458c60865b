#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <gif_lib.h>

#include <vector>

// giflib's writer, writing into `out`.
inline GifFileType *openGifInto(QByteArray &out)
{
    int code = 0;
    return EGifOpen(
        &out,
        [](GifFileType *file, const GifByteType *data, int length) {
            static_cast<QByteArray *>(file->UserData)->append(reinterpret_cast<const char *>(data), length);
            return length;
        },
        &code);
}

// A valid GIF of a huge canvas in a small file: red on the left and blue on the
// right in its upper half, the other way round below; written line by line, in
// the four passes when interlaced, so that the test never holds it decoded.
inline QByteArray largeGif(QSize size, bool interlaced = false)
{
    QByteArray out;
    int code = 0;
    GifFileType *gif = openGifInto(out);
    const GifColorType colours[] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject *map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, size.width(), size.height(), 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), interlaced, nullptr);
    std::vector<GifByteType> upper(size_t(size.width()), 0);
    std::vector<GifByteType> lower(size_t(size.width()), 1);
    for (int x = size.width() / 2; x < size.width(); ++x) {
        upper[size_t(x)] = 1;
        lower[size_t(x)] = 0;
    }
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (int y = interlaced ? starts[pass] : 0; y < size.height(); y += interlaced ? steps[pass] : 1)
            EGifPutLine(gif, (y < size.height() / 2 ? upper : lower).data(), size.width());
    }
    EGifCloseFile(gif, &code);
    GifFreeMapObject(map);
    return out;
}

// A GIF of a black canvas of `canvas` with one red frame at `frame`, which may
// reach past the canvas's right and bottom edges (the format allows writing
// it; a reader must keep to the canvas). Encoded inside the canvas, then moved.
inline QByteArray offsetFrameGif(QSize canvas, QRect frame)
{
    QByteArray out;
    int code = 0;
    GifFileType *gif = openGifInto(out);
    const GifColorType colours[] = {{0, 0, 0}, {255, 0, 0}};
    ColorMapObject *map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, qMax(canvas.width(), frame.width()), qMax(canvas.height(), frame.height()), 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, frame.width(), frame.height(), false, nullptr);
    const std::vector<GifByteType> line(size_t(frame.width()), 1);
    for (int y = 0; y < frame.height(); ++y)
        EGifPutLine(gif, const_cast<GifByteType *>(line.data()), frame.width());
    EGifCloseFile(gif, &code);
    GifFreeMapObject(map);
    // The screen size, then the frame's place: the image descriptor follows the
    // 13-byte header and the 2-colour table.
    const auto putWord = [&out](int at, int value) {
        out[at] = char(value & 0xff);
        out[at + 1] = char(value >> 8);
    };
    putWord(6, canvas.width());
    putWord(8, canvas.height());
    const int descriptor = 13 + 2 * 3;
    Q_ASSERT(out[descriptor] == ',');
    putWord(descriptor + 1, frame.x());
    putWord(descriptor + 3, frame.y());
    return out;
}
