#include "ScaledGifReader.h"

#include <gif_lib.h>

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
    LineShrinker(QSize canvas, QSize out, bool interlaced)
        : m_canvas(canvas), m_image(out, QImage::Format_RGB32), m_interlaced(interlaced),
          m_sums(size_t(out.width()) * 4, 0), m_written(size_t(out.height()), false)
    {
        m_image.fill(Qt::black);
        m_columnOf.resize(size_t(canvas.width()));
        for (int x = 0; x < canvas.width(); ++x)
            m_columnOf[size_t(x)] = int(qint64(x) * out.width() / canvas.width());
    }

    bool ok() const { return !m_image.isNull(); }

    // One line of colour indices, `left` pixels in from the canvas's edge.
    void addLine(int y, int left, const GifByteType *indices, int count, const ColorMapObject &map, int transparent)
    {
        const int row = int(qint64(y) * m_image.height() / m_canvas.height());
        if (m_interlaced) {
            if (m_written[size_t(row)])
                return;
            std::fill(m_sums.begin(), m_sums.end(), 0);
            accumulate(left, indices, count, map, transparent);
            m_row = row;
            flush();
            return;
        }
        if (row != m_row) {
            flush();
            m_row = row;
        }
        accumulate(left, indices, count, map, transparent);
    }

    QImage finish()
    {
        flush();
        return m_image;
    }

private:
    void accumulate(int left, const GifByteType *indices, int count, const ColorMapObject &map, int transparent)
    {
        for (int i = 0; i < count; ++i) {
            const int x = left + i;
            if (x < 0 || x >= m_canvas.width())
                continue;
            quint32 *sum = &m_sums[size_t(m_columnOf[size_t(x)]) * 4];
            const int index = indices[i];
            if (index != transparent && index < map.ColorCount) {
                sum[0] += map.Colors[index].Red;
                sum[1] += map.Colors[index].Green;
                sum[2] += map.Colors[index].Blue;
            }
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
    std::vector<quint32> m_sums; // red, green, blue and count per output column
    std::vector<bool> m_written;
    int m_row = -1;
};

} // namespace

ScaledGif readScaledGif(const QByteArray &bytes, QSize (*sizeFor)(QSize, QSize), QSize fitInto)
{
    ScaledGif result;
    Input input{&bytes};
    int code = 0;
    GifFileType *gif = DGifOpen(&input, readInput, &code);
    const auto fail = [&result](int error) {
        result.cutShort = meansCutShort(error);
        if (!result.cutShort)
            result.error = QLatin1String(GifErrorString(error));
        return result;
    };
    if (!gif)
        return fail(code);
    const auto close = [gif] {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    };

    int transparent = NO_TRANSPARENT_COLOR;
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
                    transparent = control.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    const int error = gif->Error;
                    close();
                    return fail(error);
                }
            }
            continue;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            close();
            result.error = QStringLiteral("no picture in it");
            return result;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
            break;

        const GifImageDesc &frame = gif->Image;
        const ColorMapObject *map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        const QSize canvas(gif->SWidth, gif->SHeight);
        if (!map || canvas.isEmpty() || frame.Width <= 0 || frame.Height <= 0) {
            close();
            result.error = map ? QStringLiteral("no size") : QStringLiteral("no colour table");
            return result;
        }
        LineShrinker shrinker(canvas, sizeFor(canvas, fitInto), frame.Interlace);
        if (!shrinker.ok()) {
            close();
            result.error = QStringLiteral("not enough memory");
            return result;
        }
        std::vector<GifByteType> line(size_t(frame.Width));
        // Interlaced lines come in four passes: every 8th from 0, from 4, every 4th from 2, every 2nd from 1.
        static const int starts[] = {0, 4, 2, 1};
        static const int steps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = frame.Interlace ? starts[pass] : 0;
            const int step = frame.Interlace ? steps[pass] : 1;
            for (int y = start; y < frame.Height; y += step) {
                if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) {
                    const int error = gif->Error;
                    close();
                    return fail(error);
                }
                const int canvasY = frame.Top + y;
                if (canvasY >= 0 && canvasY < canvas.height())
                    shrinker.addLine(canvasY, frame.Left, line.data(), frame.Width, *map, transparent);
            }
        }
        close();
        result.image = shrinker.finish();
        return result;
    }
    const int error = gif->Error;
    close();
    return fail(error);
}

} // namespace stormtap::viewer
