/*
 * Tests raw bytes against the picture constants of WholePicture.h: where the stored signature
 * starts, a GIF header, and the trailer byte.
 */
#include "WholePicture.h"

namespace stormtap {

qsizetype storedSignatureStart(const QByteArray &reply) { return reply.indexOf(StoredSignature); }

bool hasGifHeader(const QByteArray &bytes) { return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"); }

bool endsWithTrailer(const QByteArray &bytes) { return bytes.endsWith(GifTrailer); }

} // namespace stormtap
