/*
 * Decides whether bytes hold a whole GIF or PNG, and where one starts. A bounds-checked Walk moves
 * through the bytes: the GIF check follows blocks from the screen descriptor to the trailer, and
 * the PNG check follows length, type, data and CRC chunks from IHDR to IEND. findPicture returns
 * an offset and format that isWholePicture then dispatches on.
 */
#include "WholePicture.h"

#include <array>

namespace stormtap {

namespace {

inline constexpr char Gif89Signature[] = "GIF89a";
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

// Reads a picture's bytes front to back; every read is checked against the
// end, so a cut shows as a read past it.
class Walk {
public:
    // Keeps a reference, so the byte array must outlive the walk; byteAt does no bounds check, so
    // callers check has first.
    Walk(const QByteArray &bytes, qsizetype start) : m_bytes(bytes), m_at(start) {}

    // Subtracting instead of adding keeps a huge count from overflowing, and a negative count is
    // refused.
    bool has(qsizetype count) const { return count >= 0 && m_bytes.size() - m_at >= count; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    qsizetype at() const { return m_at; }
    quint8 byteAt(qsizetype offset) const { return quint8(m_bytes.at(m_at + offset)); }
    bool skip(qsizetype count)
    {
        if (!has(count))
            return false;
        m_at += count;
        return true;
    }
    bool next(quint8 *byte)
    {
        if (!has(1))
            return false;
        *byte = byteAt(0);
        ++m_at;
        return true;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at;
};

// The bytes of a colour table whose presence and size a packed field gives.
qsizetype colourTableBytes(quint8 packed) { return (packed & 0x80) ? 3 * (qsizetype(2) << (packed & 0x07)) : 0; }

// Data sub-blocks up to and including their zero-length terminator.
bool skipSubBlocks(Walk &walk)
{
    // A zero length byte ends the run and is consumed too; a cut inside any block makes next or
    // skip fail.
    quint8 length = 0;
    do {
        if (!walk.next(&length) || !walk.skip(length))
            return false;
    } while (length != 0);
    return true;
}

bool isWholeGif(const QByteArray &bytes, qsizetype start)
{
    Walk walk(bytes, start);
    // The signature and version, then the logical screen: width, height,
    // packed field, background colour, aspect ratio.
    if (!walk.has(13))
        return false;
    // The packed field is byte 10 of the 13, after the six-byte signature and the two-byte width
    // and height; has(13) comes first because byteAt is unchecked.
    const quint8 screenPacked = walk.byteAt(10);
    if (!walk.skip(13) || !walk.skip(colourTableBytes(screenPacked)))
        return false;
    int images = 0;
    for (;;) {
        quint8 introducer = 0;
        if (!walk.next(&introducer))
            return false;
        // A trailer counts only after at least one image, and unlike in the PNG check the walk
        // need not reach the end of the bytes.
        if (introducer == quint8(GifTrailer))
            // Bytes after the trailer are kept as the design keeps them, as
            // long as the reply still ends with the trailer byte.
            return images > 0 && bytes.endsWith(GifTrailer);
        if (introducer == 0x21) { // extension: its label, then its sub-blocks
            if (!walk.skip(1) || !skipSubBlocks(walk))
                return false;
        } else if (introducer == 0x2C) { // image: descriptor, local table, LZW code size, data
            if (!walk.has(9))
                return false;
            // The packed field is the last of the descriptor's nine bytes, after left, top, width
            // and height; the byte after the local table is the LZW minimum code size.
            const quint8 imagePacked = walk.byteAt(8);
            if (!walk.skip(9) || !walk.skip(colourTableBytes(imagePacked)) || !walk.skip(1) || !skipSubBlocks(walk))
                return false;
            ++images;
        } else {
            return false;
        }
    }
}

quint32 readBigEndian(const Walk &walk, qsizetype offset)
{
    return quint32(walk.byteAt(offset)) << 24 | quint32(walk.byteAt(offset + 1)) << 16 |
           quint32(walk.byteAt(offset + 2)) << 8 | quint32(walk.byteAt(offset + 3));
}

const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The CRC-32 of PNG chunks (the same as zlib's).
quint32 crc32(const char *data, qsizetype size)
{
    const auto &table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool isWholePng(const QByteArray &bytes, qsizetype start)
{
    Walk walk(bytes, start);
    if (!walk.skip(PngSignature.size()))
        return false;
    bool first = true;
    bool imageData = false;
    for (;;) {
        if (!walk.has(8))
            return false;
        const quint32 length = readBigEndian(walk, 0);
        // Lengths above 2^31 - 1 are refused, which also keeps the qsizetype conversions below
        // from going negative where qsizetype is 32 bits.
        if (length > 0x7FFFFFFFu)
            return false;
        // The CRC covers the four type bytes and the data but not the length field, so its span
        // starts here.
        const qsizetype typeAt = walk.at() + 4;
        const QByteArray type = bytes.mid(typeAt, 4);
        if (!walk.skip(8) || !walk.skip(qsizetype(length)) || !walk.has(4))
            return false;
        if (readBigEndian(walk, 0) != crc32(bytes.constData() + typeAt, 4 + qsizetype(length)))
            return false;
        walk.skip(4);
        if (first && type != "IHDR")
            return false;
        first = false;
        if (type == "IDAT")
            imageData = true;
        // Unlike in the GIF check, nothing may follow IEND, which must be empty and come after at
        // least one IDAT.
        if (type == "IEND")
            return length == 0 && imageData && walk.atEnd();
    }
}

} // namespace

qsizetype storedSignatureStart(const QByteArray &reply) { return reply.indexOf(StoredSignature); }

PictureStart findPicture(const QByteArray &reply, bool moreFormats)
{
    PictureStart found{storedSignatureStart(reply), PictureFormat::Gif87};
    if (moreFormats) {
        // A later signature, or an absent one (-1), never replaces the one found so far.
        const auto takeEarlier = [&](qsizetype offset, PictureFormat format) {
            if (offset >= 0 && (!found.found() || offset < found.offset))
                found = PictureStart{offset, format};
        };
        takeEarlier(reply.indexOf(Gif89Signature), PictureFormat::Gif89);
        takeEarlier(reply.indexOf(PngSignature), PictureFormat::Png);
    }
    if (!found.found())
        found.format = PictureFormat::None;
    return found;
}

PictureFormat otherFormatIn(const QByteArray &reply)
{
    const PictureStart other = findPicture(reply, true);
    // When the earliest signature is GIF87, the result is None even if a GIF89a or PNG signature
    // follows it.
    return other.format == PictureFormat::Gif87 ? PictureFormat::None : other.format;
}

bool isWholePicture(const QByteArray &bytes, qsizetype start, PictureFormat format)
{
    // A start equal to the size passes here, then fails inside the walks, which find no bytes to
    // read.
    if (start < 0 || start > bytes.size())
        return false;
    switch (format) {
    case PictureFormat::Gif87:
    case PictureFormat::Gif89: return isWholeGif(bytes, start);
    case PictureFormat::Png: return isWholePng(bytes, start);
    case PictureFormat::None: break;
    }
    return false;
}

QString pictureExtension(PictureFormat format)
{
    return format == PictureFormat::Png ? QStringLiteral(".png") : QStringLiteral(".gif");
}

bool hasGifHeader(const QByteArray &bytes) { return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"); }

bool endsWithTrailer(const QByteArray &bytes) { return bytes.endsWith(GifTrailer); }

} // namespace stormtap
