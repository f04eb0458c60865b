#include "OverviewView.h"

#include "CollectionModel.h"
#include "TileDelegate.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace stormtap::viewer {

OverviewView::OverviewView(CollectionModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("overviewGrid"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // the width must not jump when the bar comes and goes
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new TileDelegate(this));
    setModel(model);

    m_rescale.setSingleShot(true);
    m_rescale.setInterval(150);
    connect(&m_rescale, &QTimer::timeout, this, [this] { m_model->setPictureSize(pictureSize()); });
    m_visibleCheck.setSingleShot(true);
    m_visibleCheck.setInterval(0);
    connect(&m_visibleCheck, &QTimer::timeout, this, &OverviewView::updateVisibleRows);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OverviewView::scheduleVisibleRows);
    // Rows come at the end: those in view are known at once, so that their
    // pictures are asked for before the grid is next laid out and painted.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        updateVisibleRows();
        scheduleVisibleRows();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &OverviewView::scheduleVisibleRows);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit openRequested(index.row());
    });
}

QSize OverviewView::pictureSize() const
{
    return TileDelegate::pictureArea(QRect(QPoint(), gridSize()), QFontMetrics(font())).size();
}

void OverviewView::updateVisibleRows()
{
    const QSize grid = gridSize();
    const int rows = m_model->rowCount();
    if (grid.isEmpty() || rows == 0 || !isVisible()) {
        m_model->setVisibleRows(0, -1);
        return;
    }
    // The tiles lie in a plain grid from the top left: no need to ask for each.
    const int columns = qMax(1, viewport()->width() / grid.width());
    const int top = verticalScrollBar()->value();
    const int firstLine = top / grid.height();
    const int lastLine = (top + viewport()->height() - 1) / grid.height();
    m_model->setVisibleRows(qMin(rows - 1, firstLine * columns), qMin(rows - 1, (lastLine + 1) * columns - 1));
}

void OverviewView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // Known before the first paint, so that decoding starts beside it.
    updateVisibleRows();
    scheduleVisibleRows();
}

void OverviewView::layoutTiles()
{
    const int width = viewport()->width();
    const int columns = qMax(1, width / m_tileWidth);
    // A row as wide as the viewport wraps its last tile: leave it a pixel.
    const QSize tile = TileDelegate::tileSize(qMax(SmallestTileWidth / 2, (width - 1) / columns), QFontMetrics(font()));
    if (tile == gridSize())
        return;
    static_cast<TileDelegate *>(itemDelegate())->setTileSize(tile);
    setGridSize(tile);
    setIconSize(tile);
    // The first size is taken at once, so that the pictures start loading.
    if (!m_model->pictureSize().isValid())
        m_model->setPictureSize(pictureSize());
    else
        m_rescale.start();
}

void OverviewView::setTileWidth(int width)
{
    width = qBound(SmallestTileWidth, width, LargestTileWidth);
    if (width == m_tileWidth)
        return;
    m_tileWidth = width;
    layoutTiles();
    scheduleVisibleRows();
    scrollTo(currentIndex());
}

void OverviewView::growTiles(int steps)
{
    double width = m_tileWidth;
    for (int i = 0; i < qAbs(steps); ++i)
        width = steps > 0 ? width * 1.25 : width / 1.25;
    setTileWidth(int(width + 0.5));
}

void OverviewView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    layoutTiles();
    scheduleVisibleRows();
}

void OverviewView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit openRequested(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace stormtap::viewer
