#include "ui/views/dashboard/map/world_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <QPainter>
#include <QPainterPath>

namespace karvo::map {

namespace {

class Reader
{
public:
    explicit Reader(QByteArray data)
        : _data(std::move(data))
    {
    }

    bool failed() const { return _failed; }
    qsizetype remaining() const { return _data.size() - _pos; }

    quint32 u32()
    {
        if (_pos + 4 > _data.size()) {
            _failed = true;
            return 0;
        }
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | quint8(_data[_pos + i]);
        _pos += 4;
        return value;
    }

    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (_pos >= _data.size()) {
                _failed = true;
                return 0;
            }
            const auto byte = quint8(_data[_pos++]);
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return value;
        }
        _failed = true;
        return 0;
    }

    qint64 signedVarint()
    {
        const quint64 raw = varint();
        return qint64(raw >> 1) ^ -qint64(raw & 1);
    }

private:
    QByteArray _data;
    qsizetype _pos = 0;
    bool _failed = false;
};

// Hundredths of a degree to the unit Mercator square.
QPointF unitPoint(qint64 lon, qint64 lat)
{
    const QPointF pixel = project({ double(lat) / 100, double(lon) / 100 }, 0);
    return pixel / tileSize;
}

// Every count is checked against the bytes left, so a damaged file cannot ask for huge lists.
bool fits(const Reader& reader, quint64 count)
{
    return !reader.failed() && count <= quint64(reader.remaining());
}

// Inclusive, so that a straight north-south or east-west line (a flat bounding box) counts.
bool overlaps(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Shapes that cross the antimeridian jump from one edge of the world to the other: they are
// made continuous (reaching past the edge), and the painter draws them once more a world away.
void unwrap(QPolygonF& shape)
{
    double shift = 0;
    for (qsizetype i = 1; i < shape.size(); ++i) {
        const double step = shape[i].x() + shift - shape[i - 1].x();
        if (step > 0.5)
            shift -= 1;
        else if (step < -0.5)
            shift += 1;
        shape[i].rx() += shift;
    }
}

// A ring around a pole (Antarctica) ends a world away from where it began once made
// continuous: it is closed along the edge of the map nearest to it.
void closeAroundPole(QPolygonF& ring)
{
    if (ring.size() < 2 || std::abs(ring.last().x() - ring.first().x()) < 0.5)
        return;
    double sum = 0;
    for (const QPointF& point : ring)
        sum += point.y();
    const double edge = sum / double(ring.size()) > 0.5 ? 1.0 : 0.0;
    ring.append(QPointF(ring.last().x(), edge));
    ring.append(QPointF(ring.first().x(), edge));
    ring.append(ring.first());
}

void appendShape(QList<OutlineShape>& shapes, QList<QRectF>& bounds, QPolygonF shape, bool ring = false)
{
    unwrap(shape);
    if (ring)
        closeAroundPole(shape);
    bounds.append(shape.boundingRect());
    OutlineShape points;
    points.reserve(shape.size());
    for (const QPointF& point : std::as_const(shape))
        points.append({ float(point.x()), float(point.y()) });
    shapes.append(std::move(points));
}

} // namespace

std::shared_ptr<const WorldOutline> WorldOutline::read(const QByteArray& data)
{
    if (data.size() < 16 || std::memcmp(data.constData(), "KWM2", 4) != 0)
        return nullptr;
    Reader reader(data.mid(4));
    const quint32 arcCount = reader.u32();
    const quint32 ringCount = reader.u32();
    const quint32 lineCount = reader.u32();
    if (!fits(reader, arcCount) || !fits(reader, ringCount) || !fits(reader, lineCount))
        return nullptr;

    QList<QPolygonF> arcs;
    arcs.reserve(arcCount);
    for (quint32 i = 0; i < arcCount; ++i) {
        const quint64 points = reader.varint();
        if (!fits(reader, points))
            return nullptr;
        QPolygonF arc;
        arc.reserve(qsizetype(points));
        qint64 lon = 0;
        qint64 lat = 0;
        for (quint64 p = 0; p < points; ++p) {
            lon += reader.signedVarint();
            lat += reader.signedVarint();
            arc.append(unitPoint(lon, lat));
        }
        if (reader.failed() || arc.isEmpty())
            return nullptr;
        arcs.append(std::move(arc));
    }

    auto world = std::make_shared<WorldOutline>();
    for (quint32 i = 0; i < ringCount; ++i) {
        const quint64 pieces = reader.varint();
        if (!fits(reader, pieces))
            return nullptr;
        QPolygonF ring;
        for (quint64 p = 0; p < pieces; ++p) {
            const qint64 index = reader.signedVarint();
            const qint64 arc = index >= 0 ? index : ~index;
            if (reader.failed() || arc >= arcs.size())
                return nullptr;
            QPolygonF piece = arcs[arc];
            if (index < 0)
                std::reverse(piece.begin(), piece.end());
            // Consecutive arcs share their joining point.
            ring += ring.isEmpty() ? piece : piece.mid(1);
        }
        appendShape(world->land, world->landBounds, std::move(ring), true);
    }
    for (quint32 i = 0; i < lineCount; ++i) {
        const quint64 kind = reader.varint();
        const quint64 arc = reader.varint();
        const quint64 first = reader.varint();
        const quint64 last = reader.varint();
        if (reader.failed() || arc >= quint64(arcs.size()) || first > last || last >= quint64(arcs[arc].size()))
            return nullptr;
        QPolygonF line = arcs[arc].mid(qsizetype(first), qsizetype(last - first + 1));
        if (kind == 0)
            appendShape(world->coasts, world->coastBounds, std::move(line));
        else
            appendShape(world->borders, world->borderBounds, std::move(line));
    }
    if (reader.remaining() != 0)
        return nullptr;
    return world;
}

QImage renderTile(const WorldOutline& world, TileKey key, const TileColors& colors)
{
    const int size = int(tileSize);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colors.water);
    const double count = std::exp2(key.z);
    // The tile's square in unit coordinates, with a margin for the strokes.
    const double margin = 2.0 / (tileSize * count);
    const QRectF area(key.x / count - margin, key.y / count - margin, 1 / count + 2 * margin, 1 / count + 2 * margin);
    QTransform transform;
    transform.translate(-key.x * tileSize, -key.y * tileSize);
    transform.scale(tileSize * count, tileSize * count);

    // The shapes in the tile, also those that reach into it across the antimeridian.
    const auto shapesIn = [&](const QList<OutlineShape>& shapes, const QList<QRectF>& bounds) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        QPolygonF polygon;
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            for (const double shift : { 0.0, -1.0, 1.0 }) {
                if (overlaps(bounds[i].translated(shift, 0), area)) {
                    QTransform shifted = transform;
                    shifted.translate(shift, 0);
                    polygon.clear();
                    for (const OutlinePoint& point : shapes[i])
                        polygon.append(shifted.map(QPointF(point.x, point.y)));
                    path.addPolygon(polygon);
                }
            }
        }
        return path;
    };
    const QPainterPath land = shapesIn(world.land, world.landBounds);
    const QPainterPath coasts = shapesIn(world.coasts, world.coastBounds);
    const QPainterPath borders = shapesIn(world.borders, world.borderBounds);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(land, colors.land);
    // Coasts and borders grow a little with the zoom so that the low levels stay calm.
    const double width = 0.5 + 0.12 * key.z;
    painter.strokePath(coasts, QPen(colors.coast, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(borders, QPen(colors.border, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.end();
    // An image keeps the engine that painted it, with its buffers sized for the longest coast,
    // for as long as it lives: the cache holds a copy without one.
    return image.copy();
}

} // namespace karvo::map
