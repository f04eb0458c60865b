#include "LoopExport.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

namespace stormtap::viewer {

QImage withTimeLabel(const QImage &frame, const QDateTime &stored)
{
    QImage labelled = frame.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&labelled);
    QFont font = painter.font();
    // Readable on a small picture, and not a band across a large one.
    font.setPixelSize(qBound(10, labelled.height() / 24, 28));
    font.setBold(true);
    painter.setFont(font);
    const QString text = QLocale().toString(stored, QLocale::ShortFormat);
    const QFontMetrics metrics(font);
    const int pad = font.pixelSize() / 3 + 1;
    QRect band(0, 0, metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 2 * pad);
    band.moveBottomLeft(QPoint(pad, labelled.height() - 1 - pad));
    painter.fillRect(band, QColor(0, 0, 0, 200));
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, text);
    return labelled;
}

} // namespace stormtap::viewer
