#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace stormtap::viewer {

// Shows one frame of a loop, fitted to the widget, zoomed and panned: the wheel
// and + / − zoom about the pointer, dragging pans, 0 fits again. Zoom and
// position belong to the view, not to a frame, so they stay while the loop
// plays and steps.
class FrameCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FrameCanvas(QWidget *parent = nullptr);

    // The frame to show, at its own size or at about the size it is drawn.
    void setFrame(const QImage &frame);
    void clearFrame() { setFrame(QImage()); }

    double zoom() const { return m_zoom; }
    // The point of the picture at the widget's centre, from (0, 0) to (1, 1).
    QPointF viewCentre() const { return m_centre; }
    // The point of the picture under `at`, from (0, 0) to (1, 1).
    QPointF picturePointAt(QPointF at) const;
    void zoomBy(double factor, QPointF about);
    void fit();

    static constexpr double MostZoom = 16.0;

signals:
    // The size pictures are best decoded at (device pixels) has changed.
    void drawnSizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF pictureRect() const;
    void clampCentre();

    QImage m_frame;
    QImage m_fitted; // the frame as last drawn at the fitted size
    qint64 m_fittedKey = 0;
    QSize m_pictureShape{1, 1}; // the shape of the pictures, kept while no frame shows
    double m_zoom = 1.0;
    QPointF m_centre{0.5, 0.5};
    QPointF m_dragFrom;
    bool m_dragging = false;
};

} // namespace stormtap::viewer
