/*
 * Encodes loop frames as an animated GIF in memory with giflib, then writes it to a file.
 * encodeLoopGif puts the screen descriptor and the endless repeat block, then for each frame a
 * delay block, an image descriptor and its rows of palette indices. giflib hands every written
 * piece to appendBytes, which appends it to the QByteArray given as user data. One global colour
 * table is used when sharedPalette finds all frames within 256 colours; otherwise each frame gets
 * a local one.
 */
#include "LoopGifWriter.h"

#include "FramePalette.h"
#include "files/SafeWrite.h"
#include <QDir>

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace stormtap::viewer {

namespace {

int appendBytes(GifFileType *gif, const GifByteType *data, int length)
{
    // giflib's output callback; returning `length` reports that all bytes were taken.
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

struct MapDeleter {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

std::unique_ptr<ColorMapObject, MapDeleter> makeMap(const QVector<QRgb> &colours)
{
    // A GIF colour table has a power of two entries; the ones past the colours stay unused.
    const int bits = std::max(1, GifBitSize(int(std::max<qsizetype>(1, colours.size()))));
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map)
        return map;
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb rgb = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        map->Colors[i] = {GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))};
    }
    return map;
}

// One palette for the whole loop when all frames together hold at most 256
// colours: then every pixel keeps its exact colour.
std::optional<QVector<QRgb>> sharedPalette(const std::vector<LoopFrame> &frames)
{
    QVector<QRgb> shared;
    for (const LoopFrame &frame : frames) {
        const std::optional<QVector<QRgb>> own = distinctColours(frame.image);
        // One frame with more than 256 colours rules out a shared table.
        if (!own)
            return std::nullopt;
        for (QRgb colour : *own) {
            if (!shared.contains(colour)) {
                // The 257th distinct colour ends the search.
                if (shared.size() == 256)
                    return std::nullopt;
                shared.append(colour);
            }
        }
    }
    return shared;
}

bool putLoopForever(GifFileType *gif)
{
    // The application identifier under which players read the repeat count.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType repeatEndlessly[] = {1, 0, 0}; // sub-block 1, repeat count 0: endless
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof repeatEndlessly, repeatEndlessly) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putDelay(GifFileType *gif, int delayMs)
{
    GraphicsControlBlock control{};
    // Each frame stays in place, so a smaller later frame, drawn at the top left, leaves the rest
    // of a larger earlier one visible.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // GIF keeps delays in hundredths of a second, rounded to the nearest: 250 ms gives 25 and 105
    // ms gives 11. The delay is never 0, because 0 ms becomes 1.
    control.DelayTime = std::clamp((delayMs + 5) / 10, 1, 65535);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block) == GIF_OK;
}

} // namespace

QByteArray encodeLoopGif(const std::vector<LoopFrame> &frames, QString *error)
{
    if (frames.empty()) {
        *error = QStringLiteral("The loop has no picture to save.");
        return {};
    }
    // The screen is the size of the largest frame; each frame keeps its own size.
    QSize screen;
    // The width and height grow independently: frames of 400×300 and 300×500 give a 400×500
    // screen.
    for (const LoopFrame &frame : frames)
        screen = screen.expandedTo(frame.image.size());
    // GIF stores each side in 16 bits.
    if (screen.isEmpty() || screen.width() > 65535 || screen.height() > 65535) {
        *error = QStringLiteral("The loop's pictures have no usable size.");
        return {};
    }

    QByteArray out;
    int code = 0;
    GifFileType *gif = EGifOpen(&out, appendBytes, &code);
    if (!gif) {
        *error = QStringLiteral("The GIF encoder could not start: %1.").arg(QLatin1String(GifErrorString(code)));
        return {};
    }
    // Marks the file GIF89a, the version that has extension blocks.
    EGifSetGifVersion(gif, true);
    const std::optional<QVector<QRgb>> shared = sharedPalette(frames);
    const auto globalMap = shared ? makeMap(*shared) : nullptr;
    // A shared palette whose map could not be made fails the whole encoding. The screen gets a
    // colour resolution of 8 bits and background index 0.
    bool ok = (!shared || globalMap) &&
              EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, globalMap.get()) == GIF_OK &&
              putLoopForever(gif);
    for (const LoopFrame &frame : frames) {
        if (!ok)
            break;
        // Without one palette for all, each frame has its own: its exact colours
        // when it has at most 256, else the quantizer's.
        QVector<QRgb> palette;
        if (shared)
            palette = *shared;
        else if (const std::optional<QVector<QRgb>> own = distinctColours(frame.image))
            palette = *own;
        else
            palette = quantizedColours(frame.image);
        // The mapped image's rows go to giflib as bytes, one palette index for each pixel.
        const QImage pixels = mapToPalette(frame.image, palette);
        const auto localMap = shared ? nullptr : makeMap(palette);
        const QSize size = pixels.size();
        ok = (shared || localMap) && putDelay(gif, frame.delayMs) &&
             EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, localMap.get()) == GIF_OK;
        for (int y = 0; ok && y < size.height(); ++y)
            ok = EGifPutLine(gif, const_cast<GifByteType *>(pixels.constScanLine(y)), size.width()) == GIF_OK;
    }
    // The error is read before EGifCloseFile, which frees the handle. A failure on closing is
    // reported only when everything before it succeeded; otherwise the error recorded at the
    // failure is reported.
    const int failure = gif->Error;
    int closeCode = 0;
    if (EGifCloseFile(gif, &closeCode) != GIF_OK && ok) {
        ok = false;
        code = closeCode;
    } else if (!ok) {
        code = failure;
    }
    if (!ok) {
        *error = QStringLiteral("The GIF encoder failed: %1.").arg(QLatin1String(GifErrorString(code)));
        return {};
    }
    return out;
}

bool saveLoopGif(const QString &path, const std::vector<LoopFrame> &frames, QString *error)
{
    const QByteArray bytes = encodeLoopGif(frames, error);
    // An empty result means encodeLoopGif has already set `error`. A successful encoding always
    // holds at least the GIF header.
    if (bytes.isEmpty())
        return false;
    const QString shown = QDir::toNativeSeparators(path);
    // An empty reason means the file was written.
    const QString reason = writeFileSafely(path, bytes);
    if (!reason.isEmpty()) {
        *error = QStringLiteral("Cannot write %1: %2.").arg(shown, reason);
        return false;
    }
    return true;
}

} // namespace stormtap::viewer
