#include "CollectionModel.h"

#include "TextEscape.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace stormtap::viewer {

namespace {
const QString NoPictureYet = QStringLiteral("No picture yet");
const QString Loading = QStringLiteral("Loading…");
} // namespace

CollectionModel::CollectionModel(QObject *parent) : QAbstractListModel(parent)
{
    // Tiles are decoded on every core: while they are, the window has nothing to
    // do but paint the ones that arrive. (A loop's frames leave a core to the
    // window, which plays the loop meanwhile.)
    m_loader.setThreadCount(QThread::idealThreadCount());
    connect(&m_loader, &PictureLoader::loaded, this, &CollectionModel::onLoaded);
    connect(&m_reader, &FolderReader::listed, this, &CollectionModel::applyListing);
}

void CollectionModel::setSource(const CollectionSource &source)
{
    beginResetModel();
    m_loader.cancelPending();
    m_tileOfTicket.clear();
    m_pending = 0;
    m_source = source;
    m_listed = false;
    m_tiles.clear();
    for (const CollectionEntry &entry : source.entries)
        m_tiles.push_back({entry, {}, {}, {}, {}, NoPictureYet, {}, 0});
    showMatchingTiles();
    endResetModel();
    refresh();
}

bool CollectionModel::matches(const Tile &tile) const
{
    return m_filter.isEmpty() || tile.entry.prefix.contains(m_filter, Qt::CaseInsensitive) ||
           tile.entry.displayText.contains(m_filter, Qt::CaseInsensitive);
}

void CollectionModel::showMatchingTiles()
{
    m_shown.clear();
    m_rowOfTile.assign(m_tiles.size(), -1);
    for (size_t tile = 0; tile < m_tiles.size(); ++tile) {
        if (matches(m_tiles[tile])) {
            m_rowOfTile[tile] = int(m_shown.size());
            m_shown.push_back(int(tile));
        }
    }
}

void CollectionModel::setFilter(const QString &text)
{
    const QString filter = text.trimmed();
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    showMatchingTiles();
    endResetModel();
    // Pictures of tiles now hidden go when the view next tells what it shows.
    m_firstVisible = 0;
    m_lastVisible = -1;
}

void CollectionModel::tileChanged(int tile)
{
    const int row = m_rowOfTile[size_t(tile)];
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

int CollectionModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant CollectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const Tile &tile = tileOfRow(index.row());
    switch (role) {
    // Names come from files anyone can make: no line break or turned-round text reaches a label.
    case Qt::DisplayRole: return escapedForDisplay(tile.entry.displayText);
    case Qt::ToolTipRole:
        return escapedForDisplay(tile.files.empty() ? tile.entry.displayText : tile.files.back().path);
    case PrefixRole: return tile.entry.prefix;
    case PictureRole: return tile.picture;
    case StoredRole:
        if (!tile.picture.isNull())
            return tile.shown.time();
        return tile.files.empty() ? QVariant() : QVariant(tile.files.back().time());
    case NoteRole: return tile.note;
    case FileCountRole: return int(tile.files.size());
    default: return {};
    }
}

int CollectionModel::rowOfPrefix(const QString &prefix) const
{
    for (size_t tile = 0; tile < m_tiles.size(); ++tile) {
        if (m_tiles[tile].entry.prefix == prefix)
            return m_rowOfTile[tile];
    }
    return -1;
}

std::vector<ImageFile> CollectionModel::filesOfPrefix(const QString &prefix) const
{
    for (const Tile &tile : m_tiles) {
        if (tile.entry.prefix == prefix)
            return tile.files;
    }
    return {};
}

void CollectionModel::setPictureSize(QSize size)
{
    if (size == m_pictureSize || size.isEmpty())
        return;
    m_pictureSize = size;
    m_loader.cancelPending();
    m_tileOfTicket.clear();
    m_pending = 0;
    // Pictures already shown stay until their new size is there.
    for (Tile &tile : m_tiles) {
        tile.ticket = 0;
        tile.asked = {};
    }
    requestWantedPictures();
}

bool CollectionModel::wanted(int tile) const
{
    // A screenful above and below, so that scrolling finds pictures ready.
    const int row = m_rowOfTile[size_t(tile)];
    const int margin = m_lastVisible - m_firstVisible + 1;
    return row >= 0 && m_lastVisible >= 0 && row >= m_firstVisible - margin && row <= m_lastVisible + margin;
}

void CollectionModel::setVisibleRows(int first, int last)
{
    if (first == m_firstVisible && last == m_lastVisible)
        return;
    m_firstVisible = first;
    m_lastVisible = last;
    // The next reading starts at the first row in view (prefixesInReadingOrder).
    m_reader.setEntriesInView(last >= first ? last - first + 1 : -1);
    // Let go of pictures well out of view: two screens away, so that a small
    // scroll back and forth does not decode them again; hidden by the filter too.
    const int margin = 2 * (last - first + 1);
    for (int tile = 0; tile < int(m_tiles.size()); ++tile) {
        const int row = m_rowOfTile[size_t(tile)];
        if (row < 0 || row < first - margin || row > last + margin)
            release(tile);
    }
    requestWantedPictures();
    if (m_pending == 0 && !isReading())
        emit picturesLoaded();
}

void CollectionModel::release(int index)
{
    Tile &tile = m_tiles[size_t(index)];
    if (tile.ticket != 0 && m_tileOfTicket.remove(tile.ticket))
        --m_pending;
    tile.ticket = 0;
    if (tile.picture.isNull() && tile.asked.path.isEmpty())
        return;
    tile.picture = {};
    tile.asked = {};
    tile.shown = {};
    if (!tile.files.empty() && tile.problem.isEmpty())
        tile.note = Loading;
}

void CollectionModel::requestWantedPictures()
{
    // The rows in view first, then a screen below and above: decoding goes in order.
    const int first = qMax(0, 2 * m_firstVisible - m_lastVisible - 1);
    const int last = qMin(int(m_shown.size()) - 1, 2 * m_lastVisible - m_firstVisible + 1);
    std::vector<int> rows;
    for (int row = qMax(first, m_firstVisible); row <= qMin(last, m_lastVisible); ++row)
        rows.push_back(row);
    for (int row = m_lastVisible + 1; row <= last; ++row)
        rows.push_back(row);
    for (int row = qMin(last, m_firstVisible - 1); row >= first; --row)
        rows.push_back(row);
    for (int row : rows) {
        // The screens around wait until the tiles in view have their pictures:
        // until then the cores are theirs and the window's.
        if ((row < m_firstVisible || row > m_lastVisible) && inViewDecoding())
            return;
        const int index = m_shown[size_t(row)];
        const Tile &tile = m_tiles[size_t(index)];
        // A tile asked for at this size keeps its answer (or the one before a broken newest).
        if (wanted(index) && !tile.files.empty() && tile.ticket == 0 && tile.asked.path.isEmpty())
            requestPicture(index);
    }
}

bool CollectionModel::anyTileInView(const std::function<bool(const Tile &)> &test) const
{
    for (int row = qMax(0, m_firstVisible); row <= m_lastVisible && row < int(m_shown.size()); ++row) {
        if (test(tileOfRow(row)))
            return true;
    }
    return false;
}

bool CollectionModel::inViewDecoding() const
{
    return anyTileInView([](const Tile &tile) { return tile.ticket != 0; });
}

bool CollectionModel::picturesInViewLoaded() const
{
    if (!m_listed)
        return false;
    if (m_shown.empty())
        return !isReading();
    if (m_lastVisible < 0)
        return false;
    return !anyTileInView([](const Tile &tile) { return tile.ticket != 0 || tile.awaitingFiles; });
}

void CollectionModel::addDiscoveredTiles(const QStringList &prefixes)
{
    QSet<QString> known;
    for (const Tile &tile : m_tiles)
        known.insert(tile.entry.prefix);
    const int firstNew = int(m_tiles.size());
    for (const QString &prefix : prefixes) {
        if (known.contains(prefix))
            continue;
        // Its name comes from one of its pictures: it has some.
        m_tiles.push_back({{prefix, m_source.catalogueNames.value(prefix, prefix)}, {}, {}, {}, {}, Loading, {}, 0});
        m_rowOfTile.push_back(-1);
    }
    std::vector<int> shown;
    for (int tile = firstNew; tile < int(m_tiles.size()); ++tile) {
        if (matches(m_tiles[size_t(tile)]))
            shown.push_back(tile);
    }
    if (shown.empty())
        return;
    // New tiles come last, so the rows stay in the tiles' order; all in one
    // insertion, so that the grid lays itself out once.
    const int firstRow = int(m_shown.size());
    beginInsertRows(QModelIndex(), firstRow, firstRow + int(shown.size()) - 1);
    for (const int tile : shown) {
        m_rowOfTile[size_t(tile)] = int(m_shown.size());
        m_shown.push_back(tile);
    }
    endInsertRows();
}

void CollectionModel::refresh() { m_reader.read(m_source.directory, prefixesInReadingOrder()); }

QStringList CollectionModel::prefixesInReadingOrder() const
{
    QStringList prefixes;
    const int first = qBound(0, m_firstVisible, int(m_shown.size()));
    for (int row = first; row < int(m_shown.size()); ++row)
        prefixes.append(tileOfRow(row).entry.prefix);
    for (int row = 0; row < first; ++row)
        prefixes.append(tileOfRow(row).entry.prefix);
    for (size_t tile = 0; tile < m_tiles.size(); ++tile) {
        if (m_rowOfTile[tile] < 0)
            prefixes.append(m_tiles[tile].entry.prefix);
    }
    return prefixes;
}

void CollectionModel::applyListing(const QString &directory, const FolderListing &listing)
{
    if (directory != m_source.directory)
        return; // read for the folder shown before
    if (m_source.discover)
        addDiscoveredTiles(listing.discovered);
    m_listed = true;
    for (int index = 0; index < int(m_tiles.size()); ++index) {
        Tile &tile = m_tiles[size_t(index)];
        // A part of a reading holds only the entries it names; the last holds every entry.
        // Each tile's files are copied alone (the tiles' prefixes differ): a copy
        // of the shared groups to take them from would copy every group first.
        const auto group = listing.groups.constFind(tile.entry.prefix);
        const bool named = group != listing.groups.cend();
        if (!listing.complete && !named)
            continue;
        std::vector<ImageFile> files = named ? group.value() : std::vector<ImageFile>();
        const bool known = !tile.awaitingFiles;
        tile.awaitingFiles = false;
        if (known && files == tile.files)
            continue;
        tile.files = std::move(files);
        emit filesChanged(tile.entry.prefix);
        if (tile.files.empty()) {
            tile.asked = {};
            tile.shown = {};
            tile.picture = {};
            tile.problem.clear();
            tile.note = NoPictureYet;
            tileChanged(index);
        } else if (!wanted(index)) {
            release(index); // decoded anew when it comes into view
            if (tile.problem.isEmpty())
                tile.note = Loading;
        } else if (tile.asked.path.isEmpty()) {
            // Not asked for at this size yet: asked for below, the tiles in view first.
        } else if (tile.files.back() != tile.asked || tile.picture.isNull()) {
            requestPicture(index);
        }
    }
    requestWantedPictures();
    emit listingApplied();
    if (m_pending == 0 && !isReading())
        emit picturesLoaded();
}

int CollectionModel::rowOfFile(const QString &path) const
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (size_t tile = 0; tile < m_tiles.size(); ++tile) {
        for (const ImageFile &file : m_tiles[tile].files) {
            if (QFileInfo(file.path).absoluteFilePath() == wanted)
                return m_rowOfTile[tile];
        }
    }
    return -1;
}

void CollectionModel::requestPicture(int index, size_t fileIndex)
{
    if (!m_pictureSize.isValid())
        return; // no size yet: the view asks once it knows its tiles
    Tile &tile = m_tiles[size_t(index)];
    if (tile.ticket != 0 && m_tileOfTicket.remove(tile.ticket))
        --m_pending;
    tile.ticket = m_nextTicket++;
    if (fileIndex >= tile.files.size()) {
        fileIndex = tile.files.size() - 1;
        tile.problem.clear();
    }
    tile.asked = tile.files[fileIndex];
    m_tileOfTicket.insert(tile.ticket, index);
    ++m_pending;
    if (tile.picture.isNull() && tile.problem.isEmpty()) {
        tile.note = Loading;
        tileChanged(index);
    }
    m_loader.load(tile.ticket, tile.asked.path, m_pictureSize);
}

void CollectionModel::onLoaded(quint64 ticket, const Picture &picture)
{
    const auto found = m_tileOfTicket.constFind(ticket);
    if (found == m_tileOfTicket.constEnd())
        return; // asked for again since, or the collection changed
    const int index = found.value();
    m_tileOfTicket.erase(found);
    --m_pending;
    Tile &tile = m_tiles[size_t(index)];
    tile.ticket = 0;
    if (picture.ok()) {
        tile.picture = picture.image;
        tile.shown = tile.asked;
        tile.note = tile.problem;
    } else {
        // The files are asked for anew whenever they change: the one asked is among them.
        const size_t at = size_t(std::find(tile.files.begin(), tile.files.end(), tile.asked) - tile.files.begin());
        if (at + 1 >= tile.files.size()) {
            tile.problem = QStringLiteral("%1: %2").arg(tile.asked.name, picture.problem);
            emit brokenPicture(tile.asked.path);
        }
        tile.note = tile.problem;
        if (at > 0 && at < tile.files.size()) {
            requestPicture(index, at - 1); // the one before it
        } else {
            tile.picture = {};
            tile.shown = {};
        }
    }
    tileChanged(index);
    requestWantedPictures(); // the screens around, once the tiles in view are done
    if (m_pending == 0 && !isReading())
        emit picturesLoaded();
}

} // namespace stormtap::viewer
