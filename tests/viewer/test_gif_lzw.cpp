#include "GifLzw.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>
#include <vector>

using namespace stormtap::viewer;

using Indices = std::vector<std::uint8_t>;

namespace {

// Packs codes from the lowest bit of each byte up, as GIF does.
struct CodeWriter {
    QByteArray bytes;
    std::uint32_t bits = 0;
    int count = 0;

    void put(int code, int width)
    {
        bits |= std::uint32_t(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            bytes.append(char(bits & 0xff));
    }
    QByteArray finished()
    {
        if (count > 0)
            bytes.append(char(bits & 0xff));
        count = 0;
        return bytes;
    }
};

// The choices an encoder may make that a decoder must follow.
struct Encoding {
    bool clearFirst = true;    // most encoders start with a clear code; none need to
    bool clearWhenFull = true; // or go on with the full table ("deferred clear")
};

// A plain LZW encoder, written from the format's rules rather than taken from
// giflib, so that the decoder is checked against the format, not against itself.
// The width of each code follows the decoder's table, which makes each entry
// one code later than the encoder does.
QByteArray encode(const Indices &indices, int minimumCodeSize, Encoding encoding)
{
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    std::map<std::pair<int, int>, int> table;
    int next = end + 1;
    int decoderNext = end + 1;
    int width = minimumCodeSize + 1;
    bool firstAfterClear = true;
    CodeWriter out;
    const auto putString = [&](int code) {
        out.put(code, width);
        if (!firstAfterClear && decoderNext < 4096)
            ++decoderNext;
        if (decoderNext >= 1 << width && width < 12)
            ++width;
        firstAfterClear = false;
    };
    const auto restart = [&] {
        out.put(clear, width);
        table.clear();
        next = decoderNext = end + 1;
        width = minimumCodeSize + 1;
        firstAfterClear = true;
    };
    if (encoding.clearFirst)
        restart();
    int string = -1;
    for (const std::uint8_t index : indices) {
        if (string < 0) {
            string = index;
            continue;
        }
        const auto found = table.find({string, index});
        if (found != table.end()) {
            string = found->second;
            continue;
        }
        putString(string);
        if (next < 4096)
            table[{string, index}] = next++;
        else if (encoding.clearWhenFull)
            restart();
        string = index;
    }
    if (string >= 0)
        putString(string);
    out.put(end, width);
    return out.finished();
}

// Hands out bytes in sub-blocks of at most `size` bytes.
class SplitBlocks : public GifLzw::Blocks {
public:
    SplitBlocks(const QByteArray &bytes, int size) : m_bytes(bytes), m_size(size) {}
    bool next(const std::uint8_t *&data, int &length) override
    {
        if (m_at >= m_bytes.size())
            return false;
        data = reinterpret_cast<const std::uint8_t *>(m_bytes.constData()) + m_at;
        length = int(qMin<qsizetype>(m_size, m_bytes.size() - m_at));
        m_at += length;
        return true;
    }

private:
    QByteArray m_bytes;
    int m_size;
    qsizetype m_at = 0;
};

Indices noise(int count, int colours)
{
    QRandomGenerator random(20261213);
    Indices indices(size_t(count), 0);
    for (auto &index : indices)
        index = std::uint8_t(random.bounded(colours));
    return indices;
}

// Few colours in long runs, as a radar picture has them.
Indices runs(int count, int colours)
{
    Indices indices(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        indices[size_t(i)] = std::uint8_t((i / 37 + i / 1000) % colours);
    return indices;
}

// Decodes `bytes` a line of `width` at a time; the lines read until the first
// that was not whole, and how that one ended.
GifLzw::Line decodeLines(const QByteArray &bytes, int minimumCodeSize, int width, int lines, int blockSize,
                         Indices &decoded)
{
    GifLzw lzw(minimumCodeSize);
    SplitBlocks blocks(bytes, blockSize);
    Indices line(static_cast<size_t>(width));
    for (int y = 0; y < lines; ++y) {
        const GifLzw::Line result = lzw.readLine(line.data(), width, blocks);
        if (result != GifLzw::Line::Whole)
            return result;
        decoded.insert(decoded.end(), line.begin(), line.end());
    }
    return GifLzw::Line::Whole;
}

} // namespace

Q_DECLARE_METATYPE(Indices)
Q_DECLARE_METATYPE(GifLzw::Line)

class TestGifLzw : public QObject {
    Q_OBJECT
private slots:
    void decodesWhatWasEncoded_data();
    void decodesWhatWasEncoded();
    void brokenDataIsTold_data();
    void brokenDataIsTold();
};

void TestGifLzw::decodesWhatWasEncoded_data()
{
    QTest::addColumn<Indices>("indices");
    QTest::addColumn<int>("minimumCodeSize");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("clearWhenFull");
    QTest::addColumn<int>("blockSize");
    // Noise fills the table several times over; runs make strings longer than a line.
    QTest::newRow("noise, 256 colours") << noise(200 * 97, 256) << 8 << 97 << true << true << 255;
    QTest::newRow("noise, full table kept") << noise(200 * 97, 256) << 8 << 97 << true << false << 255;
    QTest::newRow("noise, 4 colours, full table kept") << noise(300 * 64, 4) << 2 << 64 << true << false << 255;
    QTest::newRow("no clear code first") << noise(50 * 40, 16) << 4 << 40 << false << true << 255;
    QTest::newRow("one colour, lines of 5") << Indices(4000, 3) << 2 << 5 << true << true << 255;
    QTest::newRow("runs, lines of 7, one-byte blocks") << runs(7 * 2000, 12) << 4 << 7 << true << true << 1;
    QTest::newRow("two colours, minimum size 1") << runs(33 * 100, 2) << 1 << 33 << true << true << 255;
    QTest::newRow("radar-like runs") << runs(600 * 550, 16) << 8 << 600 << true << true << 255;
}

void TestGifLzw::decodesWhatWasEncoded()
{
    QFETCH(Indices, indices);
    QFETCH(int, minimumCodeSize);
    QFETCH(int, width);
    QFETCH(bool, clearFirst);
    QFETCH(bool, clearWhenFull);
    QFETCH(int, blockSize);
    const QByteArray bytes = encode(indices, minimumCodeSize, Encoding{clearFirst, clearWhenFull});
    Indices decoded;
    const int lines = int(indices.size()) / width;
    QCOMPARE(decodeLines(bytes, minimumCodeSize, width, lines, blockSize, decoded), GifLzw::Line::Whole);
    QVERIFY(decoded == indices);
}

void TestGifLzw::brokenDataIsTold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("minimumCodeSize");
    QTest::addColumn<int>("wholeLines"); // of 4 indices each, before the fault
    QTest::addColumn<GifLzw::Line>("fault");
    // A minimum size of 2: clear 4, end 5, the table from 6; codes of 3 bits
    // until entry 7 is made, then of 4. The first line is 1 1 2 3.
    const auto codes = [](std::initializer_list<std::pair<int, int>> list) {
        CodeWriter out;
        out.put(4, 3);
        for (const int code : {1, 1, 2})
            out.put(code, 3);
        out.put(3, 4);
        for (const auto &[code, width] : list)
            out.put(code, width);
        return out.finished();
    };
    QTest::newRow("a code past the table") << codes({{10, 4}}) << 2 << 1 << GifLzw::Line::Defect;
    QTest::newRow("a table code right after a clear") << codes({{4, 4}, {6, 3}}) << 2 << 1 << GifLzw::Line::Defect;
    QTest::newRow("the end code before the last index") << codes({{5, 4}}) << 2 << 1 << GifLzw::Line::EndedEarly;
    QTest::newRow("the data ends") << codes({}).left(1) << 2 << 0 << GifLzw::Line::EndedEarly;
    QTest::newRow("no data at all") << QByteArray() << 2 << 0 << GifLzw::Line::EndedEarly;
    const QByteArray good = encode(runs(40, 4), 2, Encoding());
    QTest::newRow("minimum size 0") << good << 0 << 0 << GifLzw::Line::Defect;
    QTest::newRow("minimum size 9") << good << 9 << 0 << GifLzw::Line::Defect;
    QTest::newRow("minimum size 255") << good << 255 << 0 << GifLzw::Line::Defect;
}

void TestGifLzw::brokenDataIsTold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, minimumCodeSize);
    QFETCH(int, wholeLines);
    QFETCH(GifLzw::Line, fault);
    Indices decoded;
    QCOMPARE(decodeLines(bytes, minimumCodeSize, 4, 10, 255, decoded), fault);
    QCOMPARE(int(decoded.size()), wholeLines * 4);
}

QTEST_GUILESS_MAIN(TestGifLzw)
#include "test_gif_lzw.moc"
