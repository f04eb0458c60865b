#pragma once

#include <QByteArray>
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

// Where the stored picture starts in a reply, or -1.
qsizetype storedSignatureStart(const QByteArray &reply);

// True when the bytes start as a GIF file does (either version).
bool hasGifHeader(const QByteArray &bytes);

// True when the bytes end with the GIF trailer.
bool endsWithTrailer(const QByteArray &bytes);

} // namespace stormtap
