#pragma once

#include <QByteArray>
#include <QSize>

#include <gif_lib.h>

#include <vector>

// A valid GIF of a huge canvas in a small file: red on the left and blue on the
// right in its upper half, the other way round below; written line by line, in
// the four passes when interlaced, so that the test never holds it decoded.
inline QByteArray largeGif(QSize size, bool interlaced = false)
{
    QByteArray out;
    int code = 0;
    GifFileType *gif = EGifOpen(
        &out,
        [](GifFileType *file, const GifByteType *data, int length) {
            static_cast<QByteArray *>(file->UserData)->append(reinterpret_cast<const char *>(data), length);
            return length;
        },
        &code);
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
