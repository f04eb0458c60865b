#include "PictureDecoder.h"

#include "ScaledGifReader.h"
#include "retrieval/WholePicture.h"

#include <QFile>
#include <QFileInfo>

namespace stormtap::viewer {

QSize decodedSize(QSize size, QSize fitInto)
{
    QSize bound(LargestSide, LargestSide);
    if (fitInto.isValid() && !fitInto.isEmpty())
        bound = bound.boundedTo(fitInto);
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Picture decodePictureBytes(const QByteArray &bytes, QSize fitInto)
{
    Picture picture;
    if (!hasGifHeader(bytes)) {
        picture.problem = bytes.isEmpty() ? QStringLiteral("empty") : QStringLiteral("not a GIF");
        return picture;
    }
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

Picture decodePicture(const QString &path, QSize fitInto)
{
    Picture picture;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        picture.problem = QStringLiteral("missing");
        return picture;
    }
    if (!info.isFile()) {
        picture.problem = QStringLiteral("not a file");
        return picture;
    }
    if (info.size() > LargestPictureBytes) {
        picture.problem = QStringLiteral("too large for a radar picture (%1 MB)").arg(info.size() / (1024 * 1024));
        return picture;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        picture.problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        return picture;
    }
    return decodePictureBytes(file.read(LargestPictureBytes), fitInto);
}

} // namespace stormtap::viewer
