#include "GifLzw.h"

namespace stormtap::viewer {

GifLzw::GifLzw(int minimumCodeSize) : m_minimumCodeSize(minimumCodeSize)
{
    // Colour indices fit a byte; wider codes only come from a broken file.
    m_defect = minimumCodeSize < 1 || minimumCodeSize > 8;
    if (m_defect)
        return;
    m_clearCode = 1 << minimumCodeSize;
    m_endCode = m_clearCode + 1;
    for (int code = 0; code < m_clearCode; ++code) {
        m_last[std::size_t(code)] = std::uint8_t(code);
        m_first[std::size_t(code)] = std::uint8_t(code);
        m_length[std::size_t(code)] = 1;
    }
    startTable();
}

void GifLzw::startTable()
{
    m_nextCode = m_endCode + 1;
    m_codeBits = m_minimumCodeSize + 1;
    m_previous = NoCode;
}

bool GifLzw::readCode(int &code, Blocks &blocks)
{
    // Codes are packed from the lowest bit of each byte up.
    while (m_bitCount < m_codeBits) {
        if (m_blockLeft == 0 && (!blocks.next(m_block, m_blockLeft) || m_blockLeft <= 0))
            return false;
        m_bits |= std::uint32_t(*m_block++) << m_bitCount;
        --m_blockLeft;
        m_bitCount += 8;
    }
    code = int(m_bits & ((1u << m_codeBits) - 1));
    m_bits >>= m_codeBits;
    m_bitCount -= m_codeBits;
    return true;
}

void GifLzw::addEntry(int code)
{
    // A full table takes no more entries until the next clear code.
    if (m_nextCode == TableSize)
        return;
    const std::size_t entry = std::size_t(m_nextCode);
    const std::size_t previous = std::size_t(m_previous);
    // The previous string and the first index of this one; a code that names
    // the entry being made starts with the previous string's first index.
    m_prefix[entry] = std::uint16_t(m_previous);
    m_last[entry] = code == m_nextCode ? m_first[previous] : m_first[std::size_t(code)];
    m_first[entry] = m_first[previous];
    m_length[entry] = std::uint16_t(m_length[previous] + 1);
    ++m_nextCode;
}

int GifLzw::writeString(int code, std::uint8_t *line, int at, int count)
{
    const int length = m_length[std::size_t(code)];
    const bool fits = length <= count - at;
    std::uint8_t *write = fits ? line + at + length : m_pending.data() + length;
    for (int walk = code; walk >= m_clearCode; walk = m_prefix[std::size_t(walk)])
        *--write = m_last[std::size_t(walk)];
    *--write = m_first[std::size_t(code)];
    if (fits)
        return at + length;
    m_pendingAt = count - at;
    m_pendingLength = length - m_pendingAt;
    for (int i = 0; i < m_pendingAt; ++i)
        line[at + i] = m_pending[std::size_t(i)];
    return count;
}

GifLzw::Line GifLzw::readLine(std::uint8_t *line, int count, Blocks &blocks)
{
    if (m_defect)
        return Line::Defect;
    int at = 0;
    if (m_pendingLength > 0) {
        at = m_pendingLength < count ? m_pendingLength : count;
        for (int i = 0; i < at; ++i)
            line[i] = m_pending[std::size_t(m_pendingAt + i)];
        m_pendingAt += at;
        m_pendingLength -= at;
    }
    while (at < count) {
        int code = 0;
        if (!readCode(code, blocks) || code == m_endCode)
            return Line::EndedEarly;
        if (code == m_clearCode) {
            startTable();
            continue;
        }
        // After a clear code only a colour index can come; later, any code
        // in the table or the one about to be made.
        if (m_previous == NoCode ? code > m_clearCode : code > m_nextCode) {
            m_defect = true;
            return Line::Defect;
        }
        if (m_previous != NoCode)
            addEntry(code);
        m_previous = code;
        // Codes widen once the table's next entry no longer fits; with a
        // minimum size of 1 that is right after the first code.
        if (m_nextCode >= 1 << m_codeBits && m_codeBits < 12)
            ++m_codeBits;
        at = writeString(code, line, at, count);
    }
    return Line::Whole;
}

} // namespace stormtap::viewer
