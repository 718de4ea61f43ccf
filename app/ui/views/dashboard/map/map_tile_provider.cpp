#include "ui/views/dashboard/map/map_tile_provider.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QtConcurrent>

namespace karvo::map {

namespace {

// A window's tiles and the coarser ones that stand in while a new level is drawn, until the
// view is complete (keepOnly); each is 256 KiB.
constexpr int cachedTiles = 64;

std::shared_ptr<const WorldOutline> bundledWorld()
{
    QFile file(QStringLiteral(":/karvo/map/world.kwm"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return WorldOutline::read(file.readAll());
}

} // namespace

MapTileProvider& MapTileProvider::shared()
{
    // Owned by the application, so that drawing ends before the process does.
    static QPointer<MapTileProvider> provider;
    if (!provider)
        provider = new MapTileProvider(bundledWorld(), QCoreApplication::instance());
    return *provider;
}

MapTileProvider::MapTileProvider(std::shared_ptr<const WorldOutline> world, QObject* parent)
    : QObject(parent)
    , _world(std::move(world))
    , _cache(cachedTiles)
{
    _pool.setMaxThreadCount(2);
}

MapTileProvider::~MapTileProvider()
{
    _pool.waitForDone();
}

QImage MapTileProvider::cachedTile(TileKey key, const TileColors& colors) const
{
    if (const QImage* image = _cache.object({ key, colors }))
        return *image;
    return {};
}

void MapTileProvider::keepOnly(const QList<TileKey>& keys, const TileColors& colors)
{
    QSet<CacheKey> kept;
    for (const TileKey& key : keys)
        kept.insert({ key, colors });
    for (const CacheKey& key : _cache.keys()) {
        if (!kept.contains(key))
            _cache.remove(key);
    }
}

void MapTileProvider::ensureRoomFor(int tiles)
{
    if (tiles > _cache.maxCost())
        _cache.setMaxCost(tiles);
}

QImage MapTileProvider::tile(TileKey key, const TileColors& colors)
{
    const CacheKey cacheKey { key, colors };
    if (const QImage* image = _cache.object(cacheKey))
        return *image;
    if (!_world || _pending.contains(cacheKey))
        return {};
    _pending.insert(cacheKey);
    QPointer<MapTileProvider> self(this);
    std::shared_ptr<const WorldOutline> world = _world;
    QThreadPool* pool = &_pool;
    (void)QtConcurrent::run(pool, [self, world, cacheKey] {
        QImage image = renderTile(*world, cacheKey.tile, cacheKey.colors);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, cacheKey, image = std::move(image)] {
                if (!self)
                    return;
                self->_pending.remove(cacheKey);
                self->_cache.insert(cacheKey, new QImage(image));
                Q_EMIT self->tileReady();
            },
            Qt::QueuedConnection);
    });
    return {};
}

} // namespace karvo::map

#include "moc_map_tile_provider.cpp"
