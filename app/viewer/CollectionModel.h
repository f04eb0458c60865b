#pragma once

#include "CollectionSource.h"
#include "EntryFiles.h"
#include "FolderReader.h"
#include "PictureLoader.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>

#include <functional>
#include <vector>

namespace stormtap::viewer {

// The entries of the collection with their files and the newest picture of each,
// decoded at the size the tiles ask for. Only the tiles in view (and a screen
// above and below) hold pictures; the folder is read and pictures are decoded
// off the UI thread, and a tile shows "Loading…" until its picture is there.
// When the newest picture is broken, the tile says so over the newest whole one
// before it. A filter narrows the rows to the entries whose prefix or display
// text holds it; the rows are always the entries shown.
class CollectionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PrefixRole = Qt::UserRole + 1,
        PictureRole,   // QImage: the newest whole picture, empty until decoded
        StoredRole,    // QDateTime: the time of the picture shown (else of the newest file)
        NoteRole,      // "No picture yet", "Loading…" or what is wrong with the newest picture
        FileCountRole, // how many pictures the entry has
    };

    explicit CollectionModel(QObject *parent = nullptr);

    void setSource(const CollectionSource &source);
    const QString &directory() const { return m_source.directory; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The size pictures are scaled to; a new size decodes them anew, once.
    void setPictureSize(QSize size);
    QSize pictureSize() const { return m_pictureSize; }

    const CollectionEntry &entry(int row) const { return tileOfRow(row).entry; }
    const std::vector<ImageFile> &files(int row) const { return tileOfRow(row).files; }
    // The row of the prefix's entry, or -1 when there is none or the filter hides it.
    int rowOfPrefix(const QString &prefix) const;
    // The row whose entry has the picture at `path`, or -1.
    int rowOfFile(const QString &path) const;
    // The files of the prefix's entry, shown or not.
    std::vector<ImageFile> filesOfPrefix(const QString &prefix) const;

    // Shows only the entries whose prefix or display text holds `text` (any letter case).
    void setFilter(const QString &text);
    const QString &filter() const { return m_filter; }
    // Every entry, whether the filter shows it or not.
    int entryCount() const { return int(m_tiles.size()); }

    // Reads the directory again (off the UI thread) and reloads the tiles whose
    // pictures changed.
    void refresh();
    bool isReading() const { return m_reader.isReading(); }

    // The rows the view shows: they and their neighbours hold pictures, the
    // others let theirs go.
    void setVisibleRows(int first, int last);
    bool holdsPicture(int row) const { return !tileOfRow(row).picture.isNull(); }

    // True once the folder is read and every tile in view has its picture
    // decoded at the current size.
    bool allPicturesLoaded() const { return m_pending == 0 && !isReading(); }
    // True once every tile in view (not those around it) has its picture, or has
    // none to show: the folder's other entries may still be being read.
    bool picturesInViewLoaded() const;

signals:
    void filesChanged(const QString &prefix);
    void picturesLoaded();
    // A reading of the folder has reached the entries.
    void listingApplied();
    // A newest picture that is broken: watching it tells when it is complete.
    void brokenPicture(const QString &path);

private:
    struct Tile {
        CollectionEntry entry;
        std::vector<ImageFile> files;
        ImageFile asked; // the file being decoded, or decoded last
        ImageFile shown; // the file the picture is of
        QImage picture;
        QString note;
        QString problem; // what is wrong with the newest file
        quint64 ticket = 0;
        bool awaitingFiles = true; // no reading of the folder has given its files yet
    };

    const Tile &tileOfRow(int row) const { return m_tiles[size_t(m_shown[size_t(row)])]; }
    bool matches(const Tile &tile) const;
    void showMatchingTiles();
    void tileChanged(int tile);
    // Decodes file `fileIndex` of the tile; by default its newest.
    void requestPicture(int tile, size_t fileIndex = size_t(-1));
    void onLoaded(quint64 ticket, const Picture &picture);
    void addDiscoveredTiles(const QStringList &prefixes);
    void applyListing(const QString &directory, const FolderListing &listing);
    // The tiles' prefixes from the first row in view on, then those above it, then the hidden ones.
    QStringList prefixesInReadingOrder() const;
    bool wanted(int tile) const;
    void release(int tile);
    void requestWantedPictures();
    bool anyTileInView(const std::function<bool(const Tile &)> &test) const;
    bool inViewDecoding() const;

    CollectionSource m_source;
    std::vector<Tile> m_tiles;    // every entry
    std::vector<int> m_shown;     // the tiles the filter lets through, one per row
    std::vector<int> m_rowOfTile; // -1 for a tile the filter hides
    QString m_filter;
    QHash<quint64, int> m_tileOfTicket;
    PictureLoader m_loader;
    FolderReader m_reader;
    int m_firstVisible = 0;
    int m_lastVisible = -1;
    QSize m_pictureSize;
    quint64 m_nextTicket = 1;
    int m_pending = 0;
    bool m_listed = false; // a reading of the folder (or a part of one) has reached the tiles
};

} // namespace stormtap::viewer
