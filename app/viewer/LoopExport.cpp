/*
 * Writes a time label onto a frame for saving, in colours taken from the frame itself. Because of
 * that, an 8-bit frame can be mapped back to its own colour table plus at most two added colours.
 */
#include "LoopExport.h"

#include "FramePalette.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace stormtap::viewer {

namespace {

// A weighted brightness from 0 to 255 with the BT.601 luma weights: white gives 255, and pure red
// gives 76.
int lightness(QRgb colour) { return (qRed(colour) * 299 + qGreen(colour) * 587 + qBlue(colour) * 114) / 1000; }

} // namespace

QImage withTimeLabel(const QImage &frame, const QString &time)
{
    const std::optional<QVector<QRgb>> colours = distinctColours(frame);
    QRgb dark = qRgb(0, 0, 0);
    QRgb light = qRgb(255, 255, 255);
    if (colours && !colours->isEmpty()) {
        const auto [darkest, brightest] = std::minmax_element(
            colours->begin(), colours->end(), [](QRgb a, QRgb b) { return lightness(a) < lightness(b); });
        // Too alike to read: black and white, two colours more.
        if (lightness(*brightest) - lightness(*darkest) >= 100) {
            dark = *darkest;
            light = *brightest;
        }
    }

    // The label is painted on an RGB32 copy because QPainter cannot paint on an 8-bit indexed
    // image.
    QImage labelled = frame.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&labelled);
    QFont font = painter.font();
    // Readable on a small picture, and not a band across a large one.
    font.setPixelSize(qBound(10, labelled.height() / 24, 28));
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int pad = font.pixelSize() / 3 + 1;
    QRect band(0, 0, metrics.horizontalAdvance(time) + 2 * pad, metrics.height() + 2 * pad);
    // The padding also keeps the band off the left and bottom edges; 20-pixel text gives a padding
    // of 7.
    band.moveBottomLeft(QPoint(pad, labelled.height() - 1 - pad));
    painter.fillRect(band, QColor(dark));
    painter.setPen(QColor(light));
    painter.drawText(band, Qt::AlignCenter, time);
    painter.end();
    if (frame.format() != QImage::Format_Indexed8)
        return labelled;
    QVector<QRgb> table = frame.colorTable();
    // A colour is added only when it is missing and the table has room, so a full table of 256
    // takes neither colour.
    for (QRgb added : {dark, light}) {
        if (!table.contains(added) && table.size() < 256)
            table.append(added);
    }
    return mapToPalette(labelled, table);
}

} // namespace stormtap::viewer
