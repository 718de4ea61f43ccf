#pragma once

// The world's land and country borders, read from the compact outline file the application
// ships (tools/map_data makes it from Natural Earth's public-domain outlines), and one map
// tile drawn from them.

#include <memory>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include "ui/views/dashboard/map/map_camera.h"

namespace karvo::map {

// A point of a shape. Single precision is finer than a hundredth of a pixel at the highest
// tile level, and halves what the world's 180,000 points take for as long as the map lives.
struct OutlinePoint
{
    float x;
    float y;
};
using OutlineShape = QList<OutlinePoint>;

// Coordinates are the Mercator world scaled to the unit square, (0, 0) the north-west corner.
struct WorldOutline
{
    // Country shapes, filled together as land.
    QList<OutlineShape> land;
    QList<QRectF> landBounds;
    // Lines to stroke: where land meets sea, and between two countries.
    QList<OutlineShape> coasts;
    QList<QRectF> coastBounds;
    QList<OutlineShape> borders;
    QList<QRectF> borderBounds;

    // None when the data is not an outline file or is cut short.
    static std::shared_ptr<const WorldOutline> read(const QByteArray& data);
};

struct TileColors
{
    QColor water;
    QColor land;
    QColor coast;
    QColor border;

    bool operator==(const TileColors&) const = default;
};

// A 256-pixel tile of the world at key's zoom, column and row.
QImage renderTile(const WorldOutline& world, TileKey key, const TileColors& colors);

} // namespace karvo::map
