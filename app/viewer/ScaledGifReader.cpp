#include "ScaledGifReader.h"

#include "GifLzw.h"

#include <gif_lib.h>

#include <array>
#include <cstring>
#include <vector>

namespace stormtap::viewer {

namespace {

struct Input {
    const QByteArray *bytes;
    int at = 0;
};

int readInput(GifFileType *gif, GifByteType *into, int length)
{
    auto *input = static_cast<Input *>(gif->UserData);
    const int count = qMax(0, qMin(length, int(input->bytes->size()) - input->at));
    std::memcpy(into, input->bytes->constData() + input->at, size_t(count));
    input->at += count;
    return count;
}

bool meansCutShort(int code)
{
    return code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON || code == D_GIF_ERR_IMAGE_DEFECT;
}

// Averages the canvas's lines into the smaller image. Lines that come in order
// are summed a whole output line at a time; interlaced lines come in passes, so
// the first that falls into an output line stands for it.
class LineShrinker {
public:
    // Transparent pixels, and indices past the colour table, count as black.
    LineShrinker(QSize canvas, QSize out, bool interlaced, const ColorMapObject &map, int transparent)
        : m_canvas(canvas), m_image(out, QImage::Format_RGB32), m_interlaced(interlaced),
          m_sums(size_t(out.width()) * 4, 0), m_written(size_t(out.height()), false)
    {
        m_image.fill(Qt::black);
        m_columnOf.resize(size_t(canvas.width()));
        for (int x = 0; x < canvas.width(); ++x)
            m_columnOf[size_t(x)] = int(qint64(x) * out.width() / canvas.width());
        for (int index = 0; index < qMin(map.ColorCount, 256); ++index) {
            if (index != transparent)
                m_colours[size_t(index)] = {map.Colors[index].Red, map.Colors[index].Green, map.Colors[index].Blue};
        }
    }

    bool ok() const { return !m_image.isNull(); }

    // One line of colour indices, `left` pixels in from the canvas's edge.
    void addLine(int y, int left, const GifByteType *indices, int count)
    {
        const int row = int(qint64(y) * m_image.height() / m_canvas.height());
        if (m_interlaced) {
            if (m_written[size_t(row)])
                return;
            std::fill(m_sums.begin(), m_sums.end(), 0);
            accumulate(left, indices, count);
            m_row = row;
            flush();
            return;
        }
        if (row != m_row) {
            flush();
            m_row = row;
        }
        accumulate(left, indices, count);
    }

    QImage finish()
    {
        flush();
        return m_image;
    }

private:
    struct Colour {
        quint32 red = 0, green = 0, blue = 0;
    };

    // Every pixel of every line passes here: no test but the canvas's edges, outside the loop.
    void accumulate(int left, const GifByteType *indices, int count)
    {
        const int begin = qMax(0, -left);
        const int end = qMin(count, m_canvas.width() - left);
        const int *columnOf = m_columnOf.data() + left;
        quint32 *sums = m_sums.data();
        for (int i = begin; i < end; ++i) {
            quint32 *sum = sums + size_t(columnOf[i]) * 4;
            const Colour &colour = m_colours[indices[i]];
            sum[0] += colour.red;
            sum[1] += colour.green;
            sum[2] += colour.blue;
            ++sum[3];
        }
    }

    void flush()
    {
        if (m_row < 0)
            return;
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(m_row));
        for (int x = 0; x < m_image.width(); ++x) {
            const quint32 *sum = &m_sums[size_t(x) * 4];
            if (sum[3] > 0)
                line[x] = qRgb(int(sum[0] / sum[3]), int(sum[1] / sum[3]), int(sum[2] / sum[3]));
        }
        m_written[size_t(m_row)] = true;
        std::fill(m_sums.begin(), m_sums.end(), 0);
        m_row = -1;
    }

    QSize m_canvas;
    QImage m_image;
    bool m_interlaced;
    std::vector<int> m_columnOf;
    std::array<Colour, 256> m_colours{}; // black past the table and for the transparent index
    std::vector<quint32> m_sums;         // red, green, blue and count per output column
    std::vector<bool> m_written;
    int m_row = -1;
};

} // namespace

namespace {

// giflib opened on bytes, walked to the first frame's descriptor.
struct FirstFrame {
    GifFileType *gif = nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
    const ColorMapObject *map = nullptr;
    bool cutShort = false;
    QString error;

    ~FirstFrame()
    {
        int ignored = 0;
        if (gif)
            DGifCloseFile(gif, &ignored);
    }
    bool ok() const { return gif && map && error.isEmpty() && !cutShort; }
    QSize canvas() const { return QSize(gif->SWidth, gif->SHeight); }

    void fail(int code)
    {
        cutShort = meansCutShort(code);
        if (!cutShort)
            error = QLatin1String(GifErrorString(code));
    }
};

void openFirstFrame(FirstFrame &first, Input &input)
{
    int code = 0;
    first.gif = DGifOpen(&input, readInput, &code);
    if (!first.gif)
        return first.fail(code);
    GifFileType *gif = first.gif;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int function = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif, &function, &block) != GIF_OK)
                break;
            if (function == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    first.transparent = control.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    return first.fail(gif->Error);
            }
            continue;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            first.error = QStringLiteral("no picture in it");
            return;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
            break;
        const GifImageDesc &frame = gif->Image;
        first.map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!first.map)
            first.error = QStringLiteral("no colour table");
        else if (first.canvas().isEmpty() || frame.Width <= 0 || frame.Height <= 0)
            first.error = QStringLiteral("no size");
        return;
    }
    first.fail(gif->Error);
}

// The first frame's compressed sub-blocks, as giflib reads them from the file.
class FrameBlocks : public GifLzw::Blocks {
public:
    explicit FrameBlocks(GifFileType *gif) : m_gif(gif) {}

    int minimumCodeSize()
    {
        int size = 0;
        if (DGifGetCode(m_gif, &size, &m_block) != GIF_OK)
            fail();
        return size;
    }

    bool next(const std::uint8_t *&data, int &length) override
    {
        if (m_started && DGifGetCodeNext(m_gif, &m_block) != GIF_OK)
            fail();
        m_started = true;
        if (!m_block)
            return false;
        data = m_block + 1;
        length = m_block[0];
        return true;
    }

    // Reads past the blocks the pixels did not need; false when the frame's
    // data ends before its terminator (the file is cut short after its pixels).
    bool skipToEnd()
    {
        const std::uint8_t *data = nullptr;
        int length = 0;
        while (next(data, length)) {
        }
        return !m_failed;
    }

private:
    void fail()
    {
        m_block = nullptr;
        m_failed = true;
    }

    GifFileType *m_gif;
    GifByteType *m_block = nullptr;
    bool m_started = false;
    bool m_failed = false;
};

// Hands each line of the first frame, in canvas rows, to `take`; false when
// the data ends early or does not decode (a picture still being written).
template <typename Take> bool readLines(FirstFrame &first, Take take)
{
    GifFileType *gif = first.gif;
    const GifImageDesc &frame = gif->Image;
    FrameBlocks blocks(gif);
    GifLzw lzw(blocks.minimumCodeSize());
    std::vector<std::uint8_t> line(size_t(frame.Width));
    // Interlaced lines come in four passes: every 8th from 0, from 4, every 4th from 2, every 2nd from 1.
    static const int starts[] = {0, 4, 2, 1};
    static const int steps[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? starts[pass] : 0;
        const int step = frame.Interlace ? steps[pass] : 1;
        for (int y = start; y < frame.Height; y += step) {
            if (lzw.readLine(line.data(), frame.Width, blocks) != GifLzw::Line::Whole) {
                first.cutShort = true;
                return false;
            }
            const int canvasY = frame.Top + y;
            if (canvasY >= 0 && canvasY < gif->SHeight)
                take(canvasY, frame.Left, line.data(), frame.Width);
        }
    }
    if (!blocks.skipToEnd()) {
        first.cutShort = true;
        return false;
    }
    return true;
}

// How a reading of `first` ended so far: cut short, or stopped by an error.
ScaledGif endOf(const FirstFrame &first)
{
    ScaledGif result;
    result.cutShort = first.cutShort;
    result.error = first.error;
    return result;
}

ScaledGif outOfMemory()
{
    ScaledGif result;
    result.error = QStringLiteral("not enough memory");
    return result;
}

} // namespace

ScaledGif readScaledGif(const QByteArray &bytes, QSize (*sizeFor)(QSize, QSize), QSize fitInto)
{
    Input input{&bytes};
    FirstFrame first;
    openFirstFrame(first, input);
    if (!first.ok())
        return endOf(first);
    LineShrinker shrinker(first.canvas(), sizeFor(first.canvas(), fitInto), first.gif->Image.Interlace, *first.map,
                          first.transparent);
    if (!shrinker.ok())
        return outOfMemory();
    const bool whole = readLines(first, [&](int y, int left, const GifByteType *line, int count) {
        shrinker.addLine(y, left, line, count);
    });
    ScaledGif result = endOf(first);
    if (whole)
        result.image = shrinker.finish();
    return result;
}

QSize gifCanvasSize(const QByteArray &bytes)
{
    if (bytes.size() < 10)
        return QSize();
    const auto byte = [&bytes](int at) { return int(quint8(bytes[at])); };
    return QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
}

ScaledGif readIndexedGif(const QByteArray &bytes)
{
    Input input{&bytes};
    FirstFrame first;
    openFirstFrame(first, input);
    if (!first.ok())
        return endOf(first);
    const ColorMapObject &map = *first.map;
    QImage image(first.canvas(), QImage::Format_Indexed8);
    if (image.isNull())
        return outOfMemory();
    QVector<QRgb> table;
    for (int i = 0; i < map.ColorCount; ++i)
        table.append(qRgb(map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue));
    // Transparent pixels, and indices past the table, show black as in the tiles; the
    // canvas around a smaller frame too.
    int black = first.transparent >= 0 && first.transparent < table.size() ? first.transparent : -1;
    if (black >= 0)
        table[black] = qRgb(0, 0, 0);
    else if (table.size() < 256)
        black = int(table.size()), table.append(qRgb(0, 0, 0));
    else
        black = 0;
    image.setColorTable(table);
    image.fill(uint(black));
    const int colours = int(table.size());
    const bool whole = readLines(first, [&](int y, int left, const GifByteType *line, int count) {
        uchar *row = image.scanLine(y);
        const int end = qMin(count, image.width() - left);
        for (int i = qMax(0, -left); i < end; ++i)
            row[left + i] = line[i] < colours ? line[i] : uchar(black);
    });
    ScaledGif result = endOf(first);
    if (whole)
        result.image = image;
    return result;
}

} // namespace stormtap::viewer
