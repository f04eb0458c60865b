/*
 * Finds, builds and applies the colour tables of 8-bit frames, with alpha ignored everywhere by
 * making each colour opaque. distinctColours() lists a picture's colours in the order first met
 * while there are at most 256; quantizedColours() makes a palette by median cut otherwise;
 * mapToPalette() writes each pixel as the index of its nearest palette colour by squared RGB
 * distance, remembering each colour's index so every distinct colour is searched once.
 */
#include "FramePalette.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace stormtap::viewer {

namespace {

QRgb opaque(QRgb colour) { return colour | 0xff000000u; }

// Squared distance orders colours just as the true one does; it is at most 3 × 255² = 195075, well
// within int.
int distance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

int nearest(QRgb colour, const QVector<QRgb> &palette)
{
    int best = 0;
    int bestDistance = INT_MAX;
    // The search stops at an exact match, and ties keep the lower index.
    for (int i = 0; i < palette.size() && bestDistance > 0; ++i) {
        const int d = distance(colour, palette[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int channel(QRgb colour, int which) { return which == 0 ? qRed(colour) : which == 1 ? qGreen(colour) : qBlue(colour); }

struct Box {
    std::vector<std::pair<QRgb, qint64>> colours; // colour and how many pixels have it
    int widest = 0;                               // the channel with the largest range
    int range = 0;

    void measure()
    {
        // Starting below zero lets a box of one colour still record range 0 on red; on equal
        // ranges the earlier channel, red, then green, then blue, wins.
        range = -1;
        for (int which = 0; which < 3; ++which) {
            int low = 255, high = 0;
            for (const auto &entry : colours) {
                low = std::min(low, channel(entry.first, which));
                high = std::max(high, channel(entry.first, which));
            }
            if (high - low > range) {
                range = high - low;
                widest = which;
            }
        }
    }

    QRgb mean() const
    {
        qint64 red = 0, green = 0, blue = 0, count = 0;
        for (const auto &[colour, pixels] : colours) {
            red += qRed(colour) * pixels;
            green += qGreen(colour) * pixels;
            blue += qBlue(colour) * pixels;
            count += pixels;
        }
        // An empty box would divide by zero; adding count / 2 rounds each channel to nearest.
        count = std::max<qint64>(count, 1);
        return qRgb(int((red + count / 2) / count), int((green + count / 2) / count), int((blue + count / 2) / count));
    }
};

} // namespace

std::optional<QVector<QRgb>> distinctColours(const QImage &image)
{
    QVector<QRgb> colours;
    if (image.format() == QImage::Format_Indexed8) {
        // Only indices the pixels use count; duplicates in the table appear once, and indices past
        // the table are skipped.
        bool used[256] = {};
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                used[line[x]] = true;
        }
        const QVector<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            if (used[i] && i < table.size() && !colours.contains(opaque(table[i])))
                colours.append(opaque(table[i]));
        }
        return colours;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, bool> seen;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = opaque(line[x]);
            if (seen.contains(colour))
                continue;
            // Meeting a 257th distinct colour gives up at once, before the rest of the picture is
            // read.
            if (seen.size() == 256)
                return std::nullopt;
            seen.insert(colour, true);
            colours.append(colour);
        }
    }
    return colours;
}

QVector<QRgb> quantizedColours(const QImage &image, int most)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> histogram;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++histogram[opaque(line[x])];
    }
    std::vector<Box> boxes(1);
    for (auto it = histogram.constBegin(); it != histogram.constEnd(); ++it)
        boxes[0].colours.emplace_back(it.key(), it.value());
    boxes[0].measure();
    while (int(boxes.size()) < most) {
        // Split the box that spans the most, at the median of its pixels along that span.
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) {
            // Boxes of one colour rank below all others, so one is picked only when no box can
            // split, which ends the loop.
            return (a.colours.size() > 1 ? a.range : -1) < (b.colours.size() > 1 ? b.range : -1);
        });
        if (widest->colours.size() < 2)
            break;
        Box &box = *widest;
        const int which = box.widest;
        std::sort(box.colours.begin(), box.colours.end(),
                  [which](const auto &a, const auto &b) { return channel(a.first, which) < channel(b.first, which); });
        qint64 total = 0;
        for (const auto &entry : box.colours)
            total += entry.second;
        qint64 running = 0;
        size_t cut = 1;
        // Cut runs from 1 to size − 1 so both halves keep a colour. Example: counts 1, 1, 6 along
        // the channel, total 8: at cut 1 the running count is 1, at cut 2 it is 2, still under
        // half, and the loop stops at 2, giving boxes {1, 1} and {6}.
        for (; cut < box.colours.size() - 1; ++cut) {
            running += box.colours[cut - 1].second;
            if (running * 2 >= total)
                break;
        }
        Box upper;
        upper.colours.assign(box.colours.begin() + qsizetype(cut), box.colours.end());
        box.colours.resize(cut);
        box.measure();
        upper.measure();
        boxes.push_back(std::move(upper));
    }
    QVector<QRgb> palette;
    for (const Box &box : boxes)
        palette.append(box.mean());
    return palette;
}

QImage mapToPalette(const QImage &image, const QVector<QRgb> &palette)
{
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    QHash<QRgb, uchar> indexOf;
    const auto lookUp = [&](QRgb colour) {
        colour = opaque(colour);
        auto found = indexOf.constFind(colour);
        if (found == indexOf.constEnd())
            found = indexOf.insert(colour, uchar(nearest(colour, palette)));
        return found.value();
    };
    if (image.format() == QImage::Format_Indexed8) {
        // Each of the picture's own indices maps once.
        const QVector<QRgb> table = image.colorTable();
        // Indices past the picture's own table map to palette entry 0.
        uchar to[256] = {};
        for (int i = 0; i < table.size() && i < 256; ++i)
            to[i] = lookUp(table[i]);
        for (int y = 0; y < image.height(); ++y) {
            const uchar *in = image.constScanLine(y);
            uchar *out = indexed.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                out[x] = to[in[x]];
        }
        return indexed;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = lookUp(in[x]);
    }
    return indexed;
}

} // namespace stormtap::viewer
