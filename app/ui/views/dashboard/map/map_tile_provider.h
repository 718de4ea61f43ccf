#pragma once

// The tiles of the dashboard map, drawn from the bundled world outline in the theme's colours
// on worker threads and kept in a small cache. One provider serves every map of the process.

#include <memory>

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include "ui/views/dashboard/map/world_outline.h"

namespace karvo::map {

class MapTileProvider : public QObject
{
    Q_OBJECT

public:
    // The shared provider, reading the outline bundled with the application on first use.
    static MapTileProvider& shared();

    // A provider over the given outline; none draws no tiles (the map shows its background).
    explicit MapTileProvider(std::shared_ptr<const WorldOutline> world, QObject* parent = nullptr);
    ~MapTileProvider() override;

    bool hasWorld() const { return _world != nullptr; }
    // The tile when it is drawn; otherwise null, and drawing starts (`tileReady` follows).
    QImage tile(TileKey key, const TileColors& colors);
    // The cached tile, without starting to draw it.
    QImage cachedTile(TileKey key, const TileColors& colors) const;
    // Drops every cached tile but these: once a view is drawn in full, the tiles of other
    // places, levels and colours only hold memory (about 256 KiB each).
    void keepOnly(const QList<TileKey>& keys, const TileColors& colors);
    // Makes room for at least this many tiles, so that a large view never pushes its own
    // tiles out of the cache while it is being drawn.
    void ensureRoomFor(int tiles);
    int cachedCount() const { return int(_cache.count()); }
    // Whether tiles are being drawn (each ends with `tileReady`).
    bool isDrawing() const { return !_pending.isEmpty(); }

Q_SIGNALS:
    void tileReady();

private:
    struct CacheKey
    {
        TileKey tile;
        TileColors colors;
        bool operator==(const CacheKey&) const = default;
    };
    friend size_t qHash(const CacheKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.tile.z, key.tile.x, key.tile.y, key.colors.water.rgba(), key.colors.land.rgba(),
            key.colors.coast.rgba(), key.colors.border.rgba());
    }

    std::shared_ptr<const WorldOutline> _world;
    QCache<CacheKey, QImage> _cache;
    QSet<CacheKey> _pending;
    QThreadPool _pool;
};

} // namespace karvo::map
