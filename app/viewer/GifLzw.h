#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace stormtap::viewer {

// Decodes the LZW-compressed colour indices of one GIF frame as its sub-blocks
// come, a line at a time. Each entry of the code table knows its length and
// first index, so a code's string is written straight into the line, last
// index first, in one pass; a string that runs past the line's end is kept and
// goes on into the next line. About twice as fast as giflib's own decoder,
// which stacks every string and walks it again for its first index.
class GifLzw {
public:
    // Where the compressed bytes come from, one sub-block at a time.
    class Blocks {
    public:
        virtual ~Blocks() = default;
        // The next sub-block, or false when there is none: the frame's data
        // ended, or could not be read.
        virtual bool next(const std::uint8_t *&data, int &length) = 0;
    };

    enum class Line {
        Whole,      // the line is full
        EndedEarly, // the data or the end code came before the line was full
        Defect,     // a code that cannot be there: the data is not what was written
    };

    // `minimumCodeSize` as the frame gives it: the bits of a colour index (1 to 8).
    explicit GifLzw(int minimumCodeSize);

    // Fills `line` with the next `count` colour indices.
    Line readLine(std::uint8_t *line, int count, Blocks &blocks);

private:
    static constexpr int TableSize = 4096; // codes of at most 12 bits
    static constexpr int NoCode = -1;

    void startTable();
    bool readCode(int &code, Blocks &blocks);
    // Makes the entry that follows the previous code, once `code` has come.
    void addEntry(int code);
    // Writes the string of `code` at `line[at]`, keeping what does not fit into `count`.
    int writeString(int code, std::uint8_t *line, int at, int count);

    int m_minimumCodeSize;
    int m_clearCode = 0;
    int m_endCode = 0;
    int m_nextCode = 0;
    int m_codeBits = 0;
    int m_previous = NoCode;
    bool m_defect = false;

    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
    const std::uint8_t *m_block = nullptr;
    int m_blockLeft = 0;

    // The end of a string that did not fit into the line before.
    int m_pendingAt = 0;
    int m_pendingLength = 0;

    std::array<std::uint16_t, TableSize> m_prefix{};
    std::array<std::uint8_t, TableSize> m_last{};
    std::array<std::uint8_t, TableSize> m_first{};
    std::array<std::uint16_t, TableSize> m_length{};
    std::array<std::uint8_t, TableSize> m_pending{};
};

} // namespace stormtap::viewer
