// libFuzzer target for what a whole picture is: where a picture starts in a
// reply and whether its GIF blocks or PNG chunks are all there. The input is
// a reply as a server may send it. Besides crashes and sanitizer reports (the
// bytes are read in place, from heap blocks of exactly their size) it checks
// what the functions promise each other:
// - the first signature found is the first there is, of the kinds looked for,
//   and bytes with a GIF header start with one;
// - a picture's answer does not depend on the bytes before its start, and
//   GIF87a and GIF89a are walked alike;
// - cut short, a picture agrees with itself: a PNG is whole at one length at
//   most, since its walk must end exactly at the end; a GIF whole at some
//   length stays whole at every longer one that still ends with the trailer
//   (the bytes after its trailer are kept), and at no length that does not.
#include "pictures/WholePicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace stormtap;

namespace {

const QByteArray Gif87("GIF87");
const QByteArray Gif89("GIF89a");
const QByteArray Png("\x89PNG\r\n\x1a\n", 8);

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_whole_picture: %s\n", what);
    std::abort();
}

QByteArray signatureOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Gif87: return Gif87;
    case PictureFormat::Gif89: return Gif89;
    case PictureFormat::Png: return Png;
    case PictureFormat::None: break;
    }
    return QByteArray();
}

// Bytes in a heap block of exactly their size, so that a read past their end
// is a sanitizer report rather than a look at the next bytes.
class ExactBytes {
public:
    explicit ExactBytes(const char *data, qsizetype size) : m_data(data, data + size) {}
    QByteArray bytes() const { return QByteArray::fromRawData(m_data.data(), qsizetype(m_data.size())); }

private:
    std::vector<char> m_data;
};

bool isWholeCopy(const char *data, qsizetype size, qsizetype start, PictureFormat format)
{
    return isWholePicture(ExactBytes(data, size).bytes(), start, format);
}

void checkFound(const QByteArray &reply, bool moreFormats)
{
    const PictureStart found = findPicture(reply, moreFormats);
    const std::vector<QByteArray> looked =
        moreFormats ? std::vector<QByteArray>{Gif87, Gif89, Png} : std::vector<QByteArray>{Gif87};
    if (!found.found()) {
        if (found.format != PictureFormat::None)
            fail("a picture not found has a format");
        for (const QByteArray &signature : looked) {
            if (reply.contains(signature))
                fail("a signature there is not found");
        }
        return;
    }
    if (found.offset >= reply.size() || !reply.mid(found.offset).startsWith(signatureOf(found.format)))
        fail("a picture is found where its signature is not");
    for (const QByteArray &signature : looked) {
        if (reply.left(found.offset + signature.size() - 1).contains(signature))
            fail("a picture is found after another signature");
    }
}

// The lengths a picture starting at `start` is cut to: each of the last
// bytes, and eight spread over the rest.
std::vector<qsizetype> cuts(qsizetype start, qsizetype size)
{
    std::vector<qsizetype> lengths;
    for (qsizetype k = 0; k < 8; ++k)
        lengths.push_back(start + (size - start) * k / 8);
    for (qsizetype length = std::max(start, size - 16); length < size; ++length) {
        if (length > lengths.back())
            lengths.push_back(length);
    }
    return lengths;
}

void checkCutShort(const QByteArray &reply, qsizetype start, PictureFormat format)
{
    const bool gif = format != PictureFormat::Png;
    std::vector<qsizetype> lengths = cuts(start, reply.size());
    lengths.push_back(reply.size());
    bool wholeBefore = false;
    for (const qsizetype length : lengths) {
        const bool whole = length == reply.size() ? isWholePicture(reply, start, format)
                                                  : isWholeCopy(reply.constData(), length, start, format);
        const bool endsWithTrailerByte = length > 0 && reply.at(length - 1) == GifTrailer;
        if (gif && whole && !endsWithTrailerByte)
            fail("a GIF is whole without ending with the trailer");
        if (gif && wholeBefore && endsWithTrailerByte && !whole)
            fail("a GIF whole when cut short is not whole with more bytes after its trailer");
        if (!gif && wholeBefore && whole)
            fail("a PNG is whole at two lengths");
        wholeBefore = wholeBefore || whole;
    }
}

void checkWhole(const QByteArray &reply, qsizetype start, PictureFormat format)
{
    const bool whole = isWholePicture(reply, start, format);
    if (whole != isWholeCopy(reply.constData() + start, reply.size() - start, 0, format))
        fail("the bytes before a picture change whether it is whole");
    if (format == PictureFormat::Gif87 && whole != isWholePicture(reply, start, PictureFormat::Gif89))
        fail("GIF87a and GIF89a are walked differently");
    if (whole && format != PictureFormat::Png && !endsWithTrailer(reply))
        fail("a whole GIF does not end with the trailer");
    checkCutShort(reply, start, format);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    checkFound(reply, false);
    checkFound(reply, true);
    const PictureStart stored = findPicture(reply, false);
    const PictureStart any = findPicture(reply, true);
    if (storedSignatureStart(reply) != stored.offset)
        fail("the stored signature's start and the first GIF87 differ");
    if (stored.found() && (!any.found() || any.offset > stored.offset))
        fail("looking for more formats finds a later picture");
    if (otherFormatIn(reply) != (any.format == PictureFormat::Gif87 ? PictureFormat::None : any.format))
        fail("the other format is not the first picture's");
    if (hasGifHeader(reply) && (any.offset != 0 || any.format == PictureFormat::Png))
        fail("bytes with a GIF header do not start with a GIF picture");

    for (const qsizetype start : {qsizetype(-1), reply.size() + 1}) {
        for (const PictureFormat format : {PictureFormat::Gif87, PictureFormat::Png}) {
            if (isWholePicture(reply, start, format))
                fail("a picture starting outside the bytes is whole");
        }
    }
    if (isWholePicture(reply, 0, PictureFormat::None))
        fail("a picture of no format is whole");

    // Where a fetch would look, and from the first byte whatever is there.
    if (any.found())
        checkWhole(reply, any.offset, any.format);
    for (const PictureFormat format : {PictureFormat::Gif87, PictureFormat::Png})
        checkWhole(reply, 0, format);
    return 0;
}
