#pragma once

#include <QListView>
#include <QTimer>

namespace stormtap::viewer {

class CollectionModel;

// The overview: a grid of tiles, one per entry, that follows the window's width.
// Only the tiles in view (and their neighbours) are decoded.
// Double click or Enter on a tile asks for its loop.
class OverviewView : public QListView {
    Q_OBJECT
public:
    explicit OverviewView(CollectionModel *model, QWidget *parent = nullptr);

    // The picture area of a tile for the current width.
    QSize pictureSize() const;

    // The width tiles are laid out at (they stretch to fill a row), from
    // SmallestTileWidth to LargestTileWidth; one step is a quarter more or less.
    int tileWidth() const { return m_tileWidth; }
    void setTileWidth(int width);
    void growTiles(int steps);
    static constexpr int SmallestTileWidth = 100;
    static constexpr int LargestTileWidth = 640;
    static constexpr int DefaultTileWidth = 210;

signals:
    void openRequested(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutTiles();
    // Tells the model which rows are in view, once the layout has settled.
    void updateVisibleRows();
    void scheduleVisibleRows() { m_visibleCheck.start(); }

    CollectionModel *m_model;
    int m_tileWidth = DefaultTileWidth;
    QTimer m_rescale; // waits for the end of a resize before pictures are scaled anew
    QTimer m_visibleCheck;
};

} // namespace stormtap::viewer
