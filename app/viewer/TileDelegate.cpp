/*
 * Lays out and paints one overview tile: an inset background, a dark picture area, an optional
 * note over it, and two text lines with the entry's name and its stored time and file count.
 * pictureArea and tileSize use the same geometry, so the size the view gives a tile matches where
 * paint puts the picture. The time line is written in the zone last set on the delegate.
 */
#include "TileDelegate.h"

#include "CollectionModel.h"

#include <QDateTime>
#include <QPainter>

namespace stormtap::viewer {

namespace {
constexpr int Margin = 4;
const QColor Scope(0x10, 0x12, 0x18);
} // namespace

QSize TileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return m_tileSize; }

// Insets twice: once for the tile's own margin, then again inside it, and takes the text lines and
// one more margin off the bottom. For a 200×200 rect with 16-pixel font lines, textHeight is 38
// and the tile is 192×192 at (4,4), so the area starts at (8,8) and is 184 wide and 192-38-4 = 150
// high.
QRect TileDelegate::pictureArea(const QRect &rect, const QFontMetrics &metrics)
{
    const QRect tile = rect.adjusted(Margin, Margin, -Margin, -Margin);
    return QRect(tile.left() + Margin, tile.top() + Margin, tile.width() - 2 * Margin,
                 tile.height() - textHeight(metrics) - Margin);
}

// Measures a width×width tile and lengthens it by however much its picture area falls short of
// square. With the numbers above, 200 + 184 - 150 gives a 200×234 tile, whose picture area is
// 184×184.
QSize TileDelegate::tileSize(int width, const QFontMetrics &metrics)
{
    const QRect square = pictureArea(QRect(0, 0, width, width), metrics);
    return QSize(width, width + square.width() - square.height());
}

void TileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The state is restored at the end, so the pens and fills set here do not leak into the view's
    // other painting.
    painter->save();
    const QRect tile = option.rect.adjusted(Margin, Margin, -Margin, -Margin);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    painter->fillRect(tile, selected ? palette.highlight() : palette.alternateBase());

    const QFontMetrics metrics(option.font);
    const int textHeight = TileDelegate::textHeight(metrics);
    const QRect pictureArea = TileDelegate::pictureArea(option.rect, metrics);
    painter->fillRect(pictureArea, Scope);

    const QImage picture = index.data(CollectionModel::PictureRole).value<QImage>();
    if (!picture.isNull()) {
        // Scaled once when it was decoded; drawn unscaled unless the tile is being resized.
        QSize size = picture.size();
        // Only shrinks: a picture that already fits is drawn at its own size, centred, so its
        // pixels are not resampled.
        if (size.width() > pictureArea.width() || size.height() > pictureArea.height())
            size.scale(pictureArea.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(pictureArea.center());
        painter->drawImage(target, picture);
    }
    const QString note = index.data(CollectionModel::NoteRole).toString();
    if (!note.isEmpty()) {
        // Without a picture, the note is word-wrapped over the whole area; with one, it keeps to a
        // band two font lines high at the bottom.
        QRect noteArea = pictureArea.adjusted(Margin, Margin, -Margin, -Margin);
        if (!picture.isNull()) {
            // Over a picture (the one before a broken newest), on a band of its own.
            noteArea.setTop(noteArea.bottom() - 2 * metrics.height());
            painter->fillRect(noteArea, QColor(0, 0, 0, 190));
        }
        painter->setPen(Qt::white);
        painter->drawText(noteArea, Qt::AlignCenter | Qt::TextWordWrap, note);
    }

    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    // Starts three pixels below the picture area; its first font line holds the title and its
    // second the time line.
    const QRect textArea(tile.left() + Margin, pictureArea.bottom() + 3, tile.width() - 2 * Margin, textHeight);
    const QString title = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textArea.width());
    painter->drawText(QRect(textArea.topLeft(), QSize(textArea.width(), metrics.height())),
                      Qt::AlignLeft | Qt::AlignVCenter, title);
    const QDateTime stored = index.data(CollectionModel::StoredRole).toDateTime();
    const int count = index.data(CollectionModel::FileCountRole).toInt();
    // Without a valid stored time, the whole line, count included, is a single dash.
    const QString when = stored.isValid()
                             ? QStringLiteral("%1  ·  %2 %3")
                                   .arg(timeText(stored, m_zone))
                                   .arg(count)
                                   .arg(count == 1 ? QStringLiteral("picture") : QStringLiteral("pictures"))
                             : QStringLiteral("—");
    painter->drawText(QRect(textArea.left(), textArea.top() + metrics.height(), textArea.width(), metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(when, Qt::ElideRight, textArea.width()));

    // Drawn last and inside the tile, so none of the fills above covers the focus frame.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette.highlight().color(), 2));
        painter->drawRect(tile.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

} // namespace stormtap::viewer
