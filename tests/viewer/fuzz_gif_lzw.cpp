// libFuzzer target for the viewer's own LZW decoder. The input is one frame's
// data: a byte for the minimum code size (and whether a nearly full table comes
// first), one for a line width, one for the length of the sub-blocks, then the
// compressed bytes. Besides crashes and sanitizer reports (each line is a heap
// block of exactly its width, so a write past it is caught) it checks what the
// decoder returns against a plain decoder that keeps every string whole: the
// same indices whatever the line width and however the bytes are cut into
// sub-blocks, Whole exactly for the lines the data fills, and for the first
// line it does not fill the same end (early or defect), with the indices
// before that end written.
#include "GifLzw.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace stormtap::viewer;

namespace {

using Indices = std::vector<std::uint8_t>;

// A frame's indices may be millions; comparing the first 8 Ki of them, twice
// what filling a table takes, keeps each input fast and loses no code path.
constexpr std::size_t MostIndices = std::size_t(1) << 13;

enum class End { Early, Defect, Enough };

struct Decoded {
    Indices indices;
    End end = End::Early;
};

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_gif_lzw: %s\n", what);
    std::abort();
}

// The format's decoder as plainly as it can be written: a table of whole
// strings, codes read from one bit stream. Codes widen once the table's next
// entry no longer fits their width.
Decoded decodePlainly(int minimumCodeSize, const std::uint8_t *data, std::size_t size)
{
    Decoded out;
    if (minimumCodeSize < 1 || minimumCodeSize > 8) {
        out.end = End::Defect;
        return out;
    }
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    // The colour indices' entries stay; a clear code drops the others only.
    // Strings hold the entries, as most are short enough to need no block of
    // their own.
    std::vector<std::string> table(std::size_t(end + 1));
    table.reserve(4096);
    for (int code = 0; code < clear; ++code)
        table[std::size_t(code)] = std::string(1, char(code));
    int width = 0;
    int previous = -1;
    const auto restart = [&] {
        table.resize(std::size_t(end + 1));
        width = minimumCodeSize + 1;
        previous = -1;
    };
    restart();
    std::size_t bit = 0;
    for (;;) {
        if (out.indices.size() >= MostIndices) {
            out.end = End::Enough;
            return out;
        }
        if (bit + std::size_t(width) > size * 8) {
            out.end = End::Early;
            return out;
        }
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == end) {
            out.end = End::Early;
            return out;
        }
        if (code == clear) {
            restart();
            continue;
        }
        const int next = int(table.size());
        if (previous < 0 ? code > clear : code > next) {
            out.end = End::Defect;
            return out;
        }
        if (previous >= 0 && next < 4096) {
            const std::string &before = table[std::size_t(previous)];
            table.push_back(before + (code == next ? before.front() : table[std::size_t(code)].front()));
        }
        previous = code;
        if (int(table.size()) >= 1 << width && width < 12)
            ++width;
        for (const char index : table[std::size_t(code)])
            out.indices.push_back(std::uint8_t(index));
    }
}

// Codes packed from the lowest bit of each byte up, as GIF does.
class CodeWriter {
public:
    void put(int code, int width)
    {
        m_bits |= std::uint32_t(code) << m_count;
        for (m_count += width; m_count >= 8; m_count -= 8, m_bits >>= 8)
            m_bytes.push_back(std::uint8_t(m_bits & 0xff));
    }
    // A copy in a heap block of exactly its size, for the sanitizer.
    Indices finished()
    {
        if (m_count > 0)
            m_bytes.push_back(std::uint8_t(m_bits & 0xff));
        m_count = 0;
        return Indices(m_bytes.begin(), m_bytes.end());
    }

private:
    Indices m_bytes;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

// A table fills only after some 4000 codes, more than a fuzzer grows an input
// to: this puts that many plain colour indices before the input's bytes, so
// that the input goes on with a table `freeEntries` short of full.
Indices afterNearlyFullTable(int minimumCodeSize, int freeEntries, const std::uint8_t *data, std::size_t size)
{
    const int clear = 1 << minimumCodeSize;
    CodeWriter out;
    int width = minimumCodeSize + 1;
    int next = clear + 2;
    out.put(clear, width);
    for (int i = 0; i == 0 || next < 4096 - freeEntries; ++i) {
        out.put(i * 7 % clear, width);
        if (i > 0)
            ++next;
        if (next >= 1 << width && width < 12)
            ++width;
    }
    for (std::size_t i = 0; i < size; ++i)
        out.put(data[i], 8);
    return out.finished();
}

// The compressed bytes in sub-blocks of one length (the last one shorter).
class Blocks : public GifLzw::Blocks {
public:
    Blocks(const std::uint8_t *data, std::size_t size, int length) : m_data(data), m_size(size), m_length(length) {}

    bool next(const std::uint8_t *&data, int &length) override
    {
        if (m_at == m_size)
            return false;
        data = m_data + m_at;
        length = int(std::min(m_size - m_at, std::size_t(m_length)));
        m_at += std::size_t(length);
        return true;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    int m_length;
};

void checkLines(int minimumCodeSize, int width, int blockLength, const std::uint8_t *data, std::size_t size,
                const Decoded &expected)
{
    GifLzw lzw(minimumCodeSize);
    Blocks blocks(data, size, blockLength);
    const std::size_t total = expected.indices.size();
    Indices line(static_cast<std::size_t>(width));
    for (std::size_t at = 0;; at += std::size_t(width)) {
        if (expected.end == End::Enough && at + std::size_t(width) > total)
            return;
        const GifLzw::Line result = lzw.readLine(line.data(), width, blocks);
        const std::size_t filled = std::min(std::size_t(width), total - at);
        if (!std::equal(line.begin(), line.begin() + std::ptrdiff_t(filled),
                        expected.indices.begin() + std::ptrdiff_t(at)))
            fail("the indices differ from the plain decoder's");
        if (filled == std::size_t(width)) {
            if (result != GifLzw::Line::Whole)
                fail("a line the data fills is not whole");
            continue;
        }
        if (result != (expected.end == End::Defect ? GifLzw::Line::Defect : GifLzw::Line::EndedEarly))
            fail("a line the data does not fill ends otherwise than the plain decoder");
        if (result == GifLzw::Line::Defect && lzw.readLine(line.data(), width, blocks) != GifLzw::Line::Defect)
            fail("a defect is forgotten");
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // 0 and 9 are broken files' sizes; the decoder must refuse them. The
    // tens of the first byte, when odd, ask for a nearly full table first.
    const int minimumCodeSize = data[0] % 10;
    const bool fullTable = data[0] / 10 % 2 == 1 && minimumCodeSize >= 1 && minimumCodeSize <= 8;
    const int freeEntries = data[0] / 20;
    const int width = 1 + data[1];
    const int blockLength = 1 + data[2] % 255;
    Indices bytes(data + 3, data + size);
    if (fullTable)
        bytes = afterNearlyFullTable(minimumCodeSize, freeEntries, data + 3, size - 3);
    const std::uint8_t *compressed = bytes.data();
    const std::size_t compressedSize = bytes.size();

    const Decoded expected = decodePlainly(minimumCodeSize, compressed, compressedSize);
    checkLines(minimumCodeSize, width, blockLength, compressed, compressedSize, expected);
    // One index a line keeps nearly every string for the next line; a wide
    // line in the largest sub-blocks is how big frames come.
    checkLines(minimumCodeSize, 1, 255, compressed, compressedSize, expected);
    checkLines(minimumCodeSize, 4000, 255, compressed, compressedSize, expected);
    return 0;
}
