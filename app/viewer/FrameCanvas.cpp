/*
 * Draws one loop frame in the widget, fitted with its aspect kept; the wheel zooms and a
 * left-button drag pans. The view is a zoom from 1 to MostZoom and a centre given as a fraction of
 * the picture. pictureRect() turns the two into the rectangle the frame is drawn in, and zoomBy(),
 * the drag handlers and clampCentre() change them. At zoom 1 the frame is scaled once, without
 * smoothing, into a cached 32-bit copy keyed by its size and the frame's cache key, and later
 * paints only copy it.
 */
#include "FrameCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>

#include <cmath>

namespace stormtap::viewer {

FrameCanvas::FrameCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loopCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 160);
    setCursor(Qt::OpenHandCursor);
}

void FrameCanvas::setFrame(const QImage &frame)
{
    m_frame = frame;
    // A null frame keeps the last shape, so the view and its rectangle stay put while no frame
    // shows.
    if (!frame.isNull())
        m_pictureShape = frame.size();
    update();
}

QRectF FrameCanvas::pictureRect() const
{
    // Example: a 400×200 picture in a 300×300 widget fits as 300×150; at zoom 2 it is 600×300, and
    // a centre of (0.5, 0.5) puts its top left at (150 − 300, 150 − 150) = (−150, 0).
    const QSizeF fitted = QSizeF(m_pictureShape).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    const QPointF topLeft =
        QPointF(width() / 2.0, height() / 2.0) - QPointF(m_centre.x() * fitted.width(), m_centre.y() * fitted.height());
    return QRectF(topLeft, fitted);
}

QPointF FrameCanvas::picturePointAt(QPointF at) const
{
    const QRectF picture = pictureRect();
    // Points off the picture give values below 0 or above 1.
    return QPointF((at.x() - picture.left()) / picture.width(), (at.y() - picture.top()) / picture.height());
}

void FrameCanvas::clampCentre()
{
    // At the fitted size the picture stays centred; zoomed, its edges may not pass the middle.
    if (m_zoom <= 1.0) {
        m_centre = QPointF(0.5, 0.5);
        return;
    }
    m_centre.setX(qBound(0.0, m_centre.x(), 1.0));
    m_centre.setY(qBound(0.0, m_centre.y(), 1.0));
}

void FrameCanvas::zoomBy(double factor, QPointF about)
{
    // Read before the zoom changes, while pictureRect() still gives the old rectangle.
    const QPointF held = picturePointAt(about);
    m_zoom = qBound(1.0, m_zoom * factor, MostZoom);
    // Move the picture so that the point under `about` stays there.
    const QSizeF fitted = QSizeF(m_pictureShape).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    const QPointF topLeft = about - QPointF(held.x() * fitted.width(), held.y() * fitted.height());
    m_centre =
        QPointF((width() / 2.0 - topLeft.x()) / fitted.width(), (height() / 2.0 - topLeft.y()) / fitted.height());
    // Clamping may shift the picture after all, so near an edge the held point can move.
    clampCentre();
    update();
}

void FrameCanvas::fit()
{
    m_zoom = 1.0;
    m_centre = QPointF(0.5, 0.5);
    update();
}

void FrameCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    const QRectF target = pictureRect();
    // Zoomed, the whole widget is filled first and the frame is scaled smoothly on every paint.
    if (m_zoom > 1.0) {
        painter.fillRect(rect(), palette().window());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
        return;
    }
    // Fitted, each pixel keeps its exact colour (a radar colour is a value). The
    // frame is scaled and made 32-bit once, then only copied: a playing loop
    // paints each frame once, and every other paint is a plain copy.
    const QRect aligned = target.toAlignedRect();
    if (m_fitted.size() != aligned.size() || m_fittedKey != m_frame.cacheKey()) {
        m_fitted = m_frame.scaled(aligned.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_RGB32);
        m_fittedKey = m_frame.cacheKey();
    }
    // With WA_OpaquePaintEvent nothing clears the widget, so the bands around the picture are
    // filled here.
    for (const QRect &margin : QRegion(rect()).subtracted(QRegion(aligned)))
        painter.fillRect(margin, palette().window());
    painter.drawImage(aligned.topLeft(), m_fitted);
}

void FrameCanvas::resizeEvent(QResizeEvent *) { emit drawnSizeChanged(size() * devicePixelRatioF()); }

void FrameCanvas::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units: a notch in zooms by 1.25, one out by 0.8, and finer wheels
    // give fractional powers.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

void FrameCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void FrameCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    const QRectF picture = pictureRect();
    const QPointF moved = event->position() - m_dragFrom;
    m_dragFrom = event->position();
    // Dragging right moves the centre left, so the picture follows the pointer.
    m_centre -= QPointF(moved.x() / picture.width(), moved.y() / picture.height());
    clampCentre();
    update();
}

void FrameCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    QWidget::mouseReleaseEvent(event);
}

} // namespace stormtap::viewer
