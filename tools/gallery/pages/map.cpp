// The dashboard's world map with a few proxy nodes, one of them selected, the same map with
// nodes but no selection, and the whole world at the smallest zoom.

#include "gallery_registry.h"
#include "ui/views/dashboard/map/tile_map_background.h"

using namespace karvo;

namespace {

QList<MapMarkerData> demoNodes(bool withSelection)
{
    return {
        { { 35.68, 139.69 }, false }, // Tokyo
        { { 22.3, 114.2 }, withSelection }, // Hong Kong
        { { 1.35, 103.82 }, false }, // Singapore
        { { 37.57, 126.98 }, false }, // Seoul
        { { 25.03, 121.56 }, false }, // Taipei
        { { 37.8, -122.4 }, false }, // San Francisco
        { { 51.5, -0.12 }, false }, // London
    };
}

// Tiles are drawn on other threads, the whole world's slowest of all: the shot waits for them.
bool allTilesDrawn(QWidget* page)
{
    auto* map = qobject_cast<TileMapBackground*>(page);
    return !map || map->hasAllTiles();
}

QWidget* mapPage(bool withSelection)
{
    auto* map = new TileMapBackground;
    map->showMarkers(demoNodes(withSelection));
    return map;
}

const bool mapRegistered = gallery::add(
                               QStringLiteral("map-background"), QStringLiteral("Map background"),
                               [] { return mapPage(true); }, {}, allTilesDrawn)
    && gallery::add(
        QStringLiteral("map-background-overview"), QStringLiteral("Map background, no selection"),
        [] { return mapPage(false); }, {}, allTilesDrawn)
    && gallery::add(
        QStringLiteral("map-background-world"), QStringLiteral("Map background, zoomed out"),
        [] { return mapPage(false); },
        [](QWidget* page) {
            if (auto* map = qobject_cast<TileMapBackground*>(page))
                map->moveCamera({ { 20, 100 }, 1 });
        },
        allTilesDrawn);

} // namespace
