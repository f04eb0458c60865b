/*
 * Turns a file's or a buffer's bytes into a Picture: either the picture at its own size and
 * colours, or one scaled to fit a requested size within LargestSide. decodeFrame reads the file
 * with a size limit and turns each refusal into a problem text. decodeBytes tells PNG from GIF by
 * their first bytes and takes the own-size path only for pictures whose declared size is small
 * enough. Every failure leaves the image null and names the reason in problem.
 */
#include "PictureDecoder.h"

#include "ScaledGifReader.h"
#include "files/UserFile.h"
#include "pictures/WholePicture.h"

#include <QHash>

namespace stormtap::viewer {

QSize decodedSize(QSize size, QSize fitInto)
{
    // The bound only shrinks: within it, a picture keeps its size. For example, 1000×500 fitted
    // into 400×400 becomes 400×200 when LargestSide is not smaller.
    QSize bound(LargestSide, LargestSide);
    if (fitInto.isValid() && !fitInto.isEmpty())
        bound = bound.boundedTo(fitInto);
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    // At least 1×1, so that a very thin picture does not scale down to zero width.
    return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The eight fixed bytes every PNG file starts with.
bool hasPngSignature(const QByteArray &bytes) { return bytes.startsWith("\x89PNG\r\n\x1a\n"); }

namespace {

// An image of at most 256 colours in the 8-bit form with exactly those colours.
QImage inOwnColours(const QImage &image)
{
    if (image.format() == QImage::Format_Indexed8)
        return image;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVector<QRgb> table;
    QHash<QRgb, int> indexOf;
    // Palette entries are added in order of first appearance, and each pixel's index is written as
    // soon as its colour is found.
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            auto found = indexOf.constFind(in[x]);
            if (found == indexOf.constEnd()) {
                // A 257th colour means the picture does not fit 8 bits, so it is returned as RGB32
                // instead.
                if (table.size() == 256)
                    return rgb;
                found = indexOf.insert(in[x], int(table.size()));
                table.append(in[x]);
            }
            out[x] = uchar(found.value());
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

Picture decodePng(const QByteArray &bytes, QSize fitInto, bool ownSize)
{
    Picture picture;
    QImage image = QImage::fromData(bytes, "PNG");
    if (image.isNull()) {
        // Qt's reader refuses a PNG without its end: the usual reason for a PNG that does not read.
        picture.problem = QStringLiteral("cut short");
        return picture;
    }
    if (ownSize) {
        picture.image = inOwnColours(image);
        picture.ownSize = true;
        return picture;
    }
    QSize drawn = decodedSize(image.size(), fitInto);
    if (fitInto.isValid() && !fitInto.isEmpty())
        drawn = image.size().scaled(fitInto, Qt::KeepAspectRatio).boundedTo(QSize(LargestSide, LargestSide));
    picture.image = image.convertToFormat(QImage::Format_RGB32)
                        .scaled(drawn.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QSize pngSize(const QByteArray &bytes)
{
    // The IHDR chunk comes first: width and height big-endian after its type.
    if (bytes.size() < 24)
        return QSize();
    const auto word = [&bytes](int at) {
        // The top byte is widened to 64 bits first, so a value of 128 or more cannot overflow the
        // shift.
        return qint64(quint8(bytes[at])) << 24 | quint8(bytes[at + 1]) << 16 | quint8(bytes[at + 2]) << 8 |
               quint8(bytes[at + 3]);
    };
    const qint64 width = word(16);
    const qint64 height = word(20);
    // Oversized declared sizes come back as very large rather than cut off, so the own-size test
    // still turns them down.
    if (width > 65535 || height > 65535)
        return QSize(65535, 65535);
    return QSize(int(width), int(height));
}

Picture decodeBytes(const QByteArray &bytes, QSize fitInto, qint64 ownSizeUpTo)
{
    Picture picture;
    // ownSizeUpTo is an area in pixels. decodePicture and decodePictureBytes pass 0, so any
    // picture with area takes the scaled path.
    const auto small = [ownSizeUpTo](QSize size) {
        return size.isValid() && qint64(size.width()) * size.height() <= ownSizeUpTo && size.width() <= LargestSide &&
               size.height() <= LargestSide;
    };
    if (hasPngSignature(bytes))
        return decodePng(bytes, fitInto, small(pngSize(bytes)));
    if (!hasGifHeader(bytes)) {
        picture.problem = bytes.isEmpty() ? QStringLiteral("empty") : QStringLiteral("not a GIF");
        return picture;
    }
    if (small(gifCanvasSize(bytes))) {
        const ScaledGif gif = readIndexedGif(bytes);
        // A missing trailer counts as cut short even when the reader made an image, and this is
        // checked before any decoding error.
        if (!endsWithTrailer(bytes) || gif.cutShort)
            picture.problem = QStringLiteral("cut short");
        else if (gif.image.isNull())
            picture.problem = QStringLiteral("cannot be decoded (%1)").arg(gif.error);
        picture.image = picture.ok() ? gif.image : QImage();
        picture.ownSize = picture.ok();
        return picture;
    }
    // decodedSize is passed in, so the reader decodes straight at the bounded size.
    const ScaledGif gif = readScaledGif(bytes, decodedSize, fitInto);
    if (!endsWithTrailer(bytes) || gif.cutShort) {
        picture.problem = QStringLiteral("cut short");
        return picture;
    }
    if (gif.image.isNull()) {
        picture.problem = QStringLiteral("cannot be decoded (%1)").arg(gif.error);
        return picture;
    }
    picture.image = gif.image;
    // Smaller pictures are drawn larger: scaled up once here, not at each paint.
    if (fitInto.isValid() && !fitInto.isEmpty()) {
        const QSize drawn = gif.image.size().scaled(fitInto, Qt::KeepAspectRatio);
        if (drawn.width() > gif.image.width())
            picture.image = gif.image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

} // namespace

Picture decodePictureBytes(const QByteArray &bytes, QSize fitInto) { return decodeBytes(bytes, fitInto, 0); }

Picture decodePicture(const QString &path, QSize fitInto) { return decodeFrame(path, fitInto, 0); }

Picture decodeFrame(const QString &path, QSize fitInto, qint64 ownSizeUpTo)
{
    Picture picture;
    const UserFile file = readUserFile(path, LargestPictureBytes);
    switch (file.refusal) {
    case UserFileRefusal::None: return decodeBytes(file.bytes, fitInto, ownSizeUpTo);
    case UserFileRefusal::Absent: picture.problem = QStringLiteral("missing"); break;
    case UserFileRefusal::NotRegular: picture.problem = QStringLiteral("not a file"); break;
    case UserFileRefusal::TooLarge:
        // Whole megabytes by integer division: for example, 25.9 MB is shown as 25.
        picture.problem = QStringLiteral("too large for a radar picture (%1 MB)").arg(file.size / (1024 * 1024));
        break;
    case UserFileRefusal::Failed: picture.problem = QStringLiteral("cannot be read (%1)").arg(file.problem); break;
    }
    return picture;
}

} // namespace stormtap::viewer
