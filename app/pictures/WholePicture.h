#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace stormtap {

// What counts as a whole picture, for the fetch that stores it and the viewer
// that shows it.

// The fetch stores a reply from here on; a reply without it is no picture.
inline constexpr char StoredSignature[] = "GIF87";
// A GIF picture ends with this byte; one without it was cut short.
constexpr char GifTrailer = 0x3B;
// Larger replies are refused and larger files are not read: no radar picture
// comes near it.
constexpr qint64 LargestPictureBytes = qint64(64) * 1024 * 1024;

// The kinds of picture a reply may hold. Only Gif87 is stored unless the user
// accepts GIF89a and PNG too.
enum class PictureFormat { None, Gif87, Gif89, Png };

// Where a picture starts in a reply and of which kind it is.
struct PictureStart {
    qsizetype offset = -1;
    PictureFormat format = PictureFormat::None;
    bool found() const { return offset >= 0; }
};

// Where the stored picture starts in a reply, or -1.
qsizetype storedSignatureStart(const QByteArray &reply);

// The first picture in a reply: the first "GIF87" alone, or with
// `moreFormats` the first GIF87, GIF89a or PNG signature, whichever comes first.
PictureStart findPicture(const QByteArray &reply, bool moreFormats);

// The first GIF89a or PNG signature in a reply, or None: what a reply refused
// for want of "GIF87" would have been with the formats setting.
PictureFormat otherFormatIn(const QByteArray &reply);

// True when the bytes from `start` hold a whole picture of `format`: for a
// GIF, its blocks (header, screen, colour tables, extensions, images and their
// data sub-blocks) lead to the trailer and the bytes end with it; for a PNG,
// its chunks, each with a valid CRC, run from IHDR to an IEND that ends the
// bytes. No pixel is decoded. A cut anywhere fails, whatever byte it lands on.
bool isWholePicture(const QByteArray &bytes, qsizetype start, PictureFormat format);

// ".gif" or ".png": the extension a picture of `format` is stored with.
QString pictureExtension(PictureFormat format);

// True when the bytes start as a GIF file does (either version).
bool hasGifHeader(const QByteArray &bytes);

// True when the bytes end with the GIF trailer.
bool endsWithTrailer(const QByteArray &bytes);

} // namespace stormtap
