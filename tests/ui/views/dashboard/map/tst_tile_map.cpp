// The dashboard map: projection and camera rules, the outline file and its tiles, the marker
// dot, and how the widget's camera follows the selected node.

#include <algorithm>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "test_main.h"
#include "ui/views/dashboard/map/map_camera.h"
#include "ui/views/dashboard/map/map_marker_dot.h"
#include "ui/views/dashboard/map/map_tile_provider.h"
#include "ui/views/dashboard/map/tile_map_background.h"
#include "ui/views/dashboard/map/world_outline.h"
#include "widget_lookup.h"

using namespace karvo;
using namespace karvo::map;
using karvo::test::near;

using Point = std::optional<MapCoordinate>;
Q_DECLARE_METATYPE(Point)
Q_DECLARE_METATYPE(MapCamera)

namespace {

// A hand-made outline file: one arc per ring, rings made of that single arc.
class OutlineFile
{
public:
    void addRing(const QList<QPoint>& hundredths)
    {
        _arcs.append(hundredths);
        _rings.append(_arcs.size() - 1);
    }

    QByteArray bytes() const
    {
        QByteArray data("KWM2");
        for (quint32 value : { quint32(_arcs.size()), quint32(_rings.size()), 0u })
            for (int i = 0; i < 4; ++i)
                data.append(char((value >> (8 * i)) & 0xFF));
        for (const QList<QPoint>& arc : _arcs) {
            varint(data, quint64(arc.size()));
            QPoint last;
            for (const QPoint& point : arc) {
                zigzag(data, point.x() - last.x());
                zigzag(data, point.y() - last.y());
                last = point;
            }
        }
        for (int ring : _rings) {
            varint(data, 1);
            zigzag(data, ring);
        }
        return data;
    }

private:
    static void varint(QByteArray& data, quint64 value)
    {
        do {
            const quint8 byte = value & 0x7F;
            value >>= 7;
            data.append(char(value ? byte | 0x80 : byte));
        } while (value);
    }
    static void zigzag(QByteArray& data, qint64 value) { varint(data, quint64((value << 1) ^ (value >> 63))); }

    QList<QList<QPoint>> _arcs;
    QList<int> _rings;
};

const TileColors colors { QColor(0, 0, 255), QColor(0, 255, 0), QColor(0, 128, 0), QColor(255, 0, 0) };

// Whether the tile shows land at a geographic point.
bool landAt(const QImage& tile, TileKey key, MapCoordinate point)
{
    const QPointF pixel = project(point, key.z) - QPointF(key.x * tileSize, key.y * tileSize);
    return tile.pixelColor(pixel.toPoint()) == colors.land;
}

} // namespace

class TestTileMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projection_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pixel");
        QTest::newRow("origin is the middle") << 0.0 << 0.0 << 0.0 << QPointF(128, 128);
        QTest::newRow("north-west corner") << maxLatitude << -180.0 << 0.0 << QPointF(0, 0);
        QTest::newRow("south-east corner") << -maxLatitude << 180.0 << 1.0 << QPointF(512, 512);
        QTest::newRow("the pole is clamped to the edge") << 90.0 << 0.0 << 2.0 << QPointF(512, 0);
        QTest::newRow("east, zoom 3") << 0.0 << 90.0 << 3.0 << QPointF(1536, 1024);
        QTest::newRow("45 north") << 45.0 << 0.0 << 0.0
                                  << QPointF(128, 128 - 128 * std::log(std::tan(M_PI * 3 / 8)) / M_PI);
    }
    void projection()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, zoom);
        QFETCH(QPointF, pixel);
        const QPointF projected = project({ latitude, longitude }, zoom);
        QVERIFY2(near(projected.x(), pixel.x(), 1e-6) && near(projected.y(), pixel.y(), 1e-6),
            qPrintable(QStringLiteral("%1,%2").arg(projected.x()).arg(projected.y())));
        if (std::abs(latitude) <= maxLatitude) {
            const MapCoordinate back = unproject(projected, zoom);
            QVERIFY(near(back.latitude, latitude, 1e-9) && near(back.longitude, longitude, 1e-9));
        }
    }

    void constrain_data()
    {
        QTest::addColumn<MapCamera>("camera");
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<MapCamera>("expected");
        const QSizeF view(1280, 800);
        QTest::newRow("inside stays") << MapCamera { { 30, 100 }, 3 } << view << MapCamera { { 30, 100 }, 3 };
        QTest::newRow("zoom below 1") << MapCamera { { 0, 0 }, 0.2 } << QSizeF(100, 100) << MapCamera { { 0, 0 }, 1 };
        QTest::newRow("zoom above 6") << MapCamera { { 10, 10 }, 7.5 } << view << MapCamera { { 10, 10 }, 6 };
        QTest::newRow("longitude wraps") << MapCamera { { 10, 190 }, 4 } << view << MapCamera { { 10, -170 }, 4 };
        // Zoom 3: the world is 2048 high; the view's top may not pass the world's top.
        QTest::newRow("north edge") << MapCamera { { 84, 0 }, 3 } << view
                                    << MapCamera { unproject({ 1024, 400 }, 3), 3 };
        QTest::newRow("south edge") << MapCamera { { -80, 20 }, 3 } << view
                                    << MapCamera { { unproject({ 0, 2048 - 400 }, 3).latitude, 20 }, 3 };
        // Zoom 1: the world (512) is lower than the view, so it sits in the middle.
        QTest::newRow("world lower than view") << MapCamera { { 60, 50 }, 1 } << view << MapCamera { { 0, 50 }, 1 };
    }
    void constrain()
    {
        QFETCH(MapCamera, camera);
        QFETCH(QSizeF, viewport);
        QFETCH(MapCamera, expected);
        const MapCamera result = map::constrain(camera, viewport, {});
        QVERIFY2(near(result.center.latitude, expected.center.latitude, 1e-6)
                && near(result.center.longitude, wrapLongitude(expected.center.longitude), 1e-6)
                && near(result.zoom, expected.zoom),
            qPrintable(
                QStringLiteral("%1 %2 %3").arg(result.center.latitude).arg(result.center.longitude).arg(result.zoom)));
    }

    void gestures()
    {
        const QSizeF view(1000, 800);
        const CameraLimits limits;
        const MapCamera start { { 30, 100 }, 3 };

        // Dragging the content right shows what lies to the west.
        const MapCamera moved = dragged(start, QPointF(100, 0), view, limits);
        QVERIFY(moved.center.longitude < start.center.longitude);
        QVERIFY(near(toScreen(moved, view, start.center).x(), 600, 1e-6));

        // Zooming keeps the point under the pointer in place, also at the limits.
        const QPointF focus(800, 200);
        const MapCoordinate under = fromScreen(start, view, focus);
        for (double zoom : { 4.5, 2.0, 9.0, 0.0 }) {
            const MapCamera zoomed = zoomedAround(start, zoom, focus, view, limits);
            QVERIFY(zoomed.zoom >= 1 && zoomed.zoom <= 6);
            const QPointF at = toScreen(zoomed, view, under);
            // Unless the northern edge holds the camera back.
            if (zoomed.zoom > 2)
                QVERIFY2(
                    near(at.x(), focus.x(), 1e-6) && near(at.y(), focus.y(), 1e-6), qPrintable(QString::number(zoom)));
        }
        QCOMPARE(wheelZoomDelta(120), 0.5);
        QCOMPARE(wheelZoomDelta(-240), -1.0);

        // A fling glides a bounded distance in the direction of the release and comes to rest.
        const Fling fling { QPointF(800, -400) };
        QVERIFY(fling.duration() > 0);
        const QPointF early = fling.offsetAt(0.1);
        const QPointF end = fling.offsetAt(fling.duration());
        QVERIFY(early.x() > 0 && early.y() < 0);
        QVERIFY(end.x() > early.x() && end.x() < 800 / Fling::friction);
        QCOMPARE(fling.offsetAt(fling.duration() + 10), end);
        QCOMPARE(Fling { QPointF(10, 5) }.duration(), 0.0);
    }

    void visibleTiles_data()
    {
        QTest::addColumn<MapCamera>("camera");
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QList<QPoint>>("columnsAndRows");
        QTest::addColumn<int>("z");
        QTest::newRow("whole world at zoom 1") << MapCamera { { 0, 0 }, 1 } << QSizeF(512, 512)
                                               << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } } << 1;
        QTest::newRow("wider than the world repeats columns")
            << MapCamera { { 0, 0 }, 1 } << QSizeF(1024, 200)
            << QList<QPoint> { { 1, 0 }, { 0, 0 }, { 1, 0 }, { 0, 0 }, { 1, 1 }, { 0, 1 }, { 1, 1 }, { 0, 1 } } << 1;
        QTest::newRow("fraction rounds to the nearest level")
            << MapCamera { { 0, 0 }, 2.6 } << QSizeF(200, 200)
            << QList<QPoint> { { 3, 3 }, { 4, 3 }, { 3, 4 }, { 4, 4 } } << 3;
        QTest::newRow("beyond 6 uses level 6") << MapCamera { { 0, 0 }, 6.4 } << QSizeF(10, 10)
                                               << QList<QPoint> { { 31, 31 }, { 32, 31 }, { 31, 32 }, { 32, 32 } } << 6;
        QTest::newRow("empty view") << MapCamera { { 0, 0 }, 3 } << QSizeF(0, 0) << QList<QPoint> {} << 0;
    }
    void visibleTiles()
    {
        QFETCH(MapCamera, camera);
        QFETCH(QSizeF, viewport);
        QFETCH(QList<QPoint>, columnsAndRows);
        QFETCH(int, z);
        const QList<TilePlacement> tiles = map::visibleTiles(camera, viewport);
        QList<QPoint> keys;
        for (const TilePlacement& tile : tiles) {
            QCOMPARE(tile.key.z, z);
            keys.append({ tile.key.x, tile.key.y });
        }
        QCOMPARE(keys, columnsAndRows);
        // Neighbours meet on whole pixels without a gap.
        for (qsizetype i = 1; i < tiles.size(); ++i)
            if (tiles[i].key.y == tiles[i - 1].key.y)
                QCOMPARE(tiles[i].target.left(), tiles[i - 1].target.right());
    }

    void followSelection_data()
    {
        QTest::addColumn<Point>("oldPoint");
        QTest::addColumn<Point>("newPoint");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("moves");
        const MapCoordinate a { 22.3, 114.2 };
        const MapCoordinate b { 35.7, 139.7 };
        QTest::newRow("cleared selection stays") << Point(a) << Point() << 2.0 << false;
        QTest::newRow("nothing selected stays") << Point() << Point() << 2.0 << false;
        QTest::newRow("first selection moves") << Point() << Point(a) << 5.8 << true;
        QTest::newRow("other node moves") << Point(a) << Point(b) << 5.8 << true;
        QTest::newRow("only longitude differs") << Point(a) << Point(MapCoordinate { 22.3, 114.3 }) << 6.0 << true;
        QTest::newRow("same node, zoomed in, stays") << Point(a) << Point(a) << 4.5 << false;
        QTest::newRow("same node at 4 stays") << Point(a) << Point(a) << 4.0 << false;
        QTest::newRow("same node, zoomed out, moves") << Point(a) << Point(a) << 3.9 << true;
    }
    void followSelection()
    {
        QFETCH(Point, oldPoint);
        QFETCH(Point, newPoint);
        QFETCH(double, zoom);
        QFETCH(bool, moves);
        QCOMPARE(shouldMoveOnUpdate(oldPoint, newPoint, zoom), moves);
        // After the first frame the last applied point plays the old point's part.
        QCOMPARE(shouldApplySelectedPoint(newPoint, oldPoint, zoom), moves);
    }

    void initialCameraAndSelectedPoint()
    {
        const MapCoordinate center { 30, 100 };
        QCOMPARE(initialCamera(std::nullopt, center, 3), (MapCamera { center, 3 }));
        QCOMPARE(initialCamera(MapCoordinate { 1, 2 }, center, 3), (MapCamera { { 1, 2 }, 5.8 }));
        QCOMPARE(selectedPointOf({}), Point());
        QCOMPARE(selectedPointOf({ { { 1, 1 }, false }, { { 2, 2 }, true }, { { 3, 3 }, true } }), Point({ 2, 2 }));
        QCOMPARE(selectedPointOf({ { { 1, 1 }, false } }), Point());
    }

    void outlineFile()
    {
        // A square island from 10°W to 10°E, 10°S to 10°N.
        OutlineFile island;
        island.addRing({ { -1000, -1000 }, { 1000, -1000 }, { 1000, 1000 }, { -1000, 1000 }, { -1000, -1000 } });
        const auto world = WorldOutline::read(island.bytes());
        QVERIFY(world);
        QCOMPARE(world->land.size(), 1);
        const TileKey key { 1, 1, 1 };
        const QImage tile = renderTile(*world, key, colors);
        QCOMPARE(tile.size(), QSize(256, 256));
        QVERIFY(landAt(tile, key, { -5, 5 }));
        QVERIFY(!landAt(tile, key, { -30, 40 }));

        // Damaged files give nothing rather than a broken world.
        const QByteArray good = island.bytes();
        QVERIFY(!WorldOutline::read(QByteArray()));
        QVERIFY(!WorldOutline::read(QByteArray("KWM1") + good.mid(4)));
        QVERIFY(!WorldOutline::read(good.left(good.size() - 1)));
        QVERIFY(!WorldOutline::read(good + char(0)));
        QByteArray hugeCount = good;
        hugeCount[4] = char(0xFF);
        hugeCount[7] = char(0x7F);
        QVERIFY(!WorldOutline::read(hugeCount));
    }

    void shapeAcrossTheAntimeridian()
    {
        // An island from 170°E to 170°W, written as the data does: across the edge of the world.
        OutlineFile file;
        file.addRing({ { 17000, 6000 }, { -17000, 6000 }, { -17000, 7000 }, { 17000, 7000 }, { 17000, 6000 } });
        const auto world = WorldOutline::read(file.bytes());
        QVERIFY(world);
        const TileKey west { 1, 0, 0 };
        const TileKey east { 1, 1, 0 };
        const QImage westTile = renderTile(*world, west, colors);
        const QImage eastTile = renderTile(*world, east, colors);
        QVERIFY(landAt(westTile, west, { 65, -175 }));
        QVERIFY(landAt(eastTile, east, { 65, 175 }));
        // Not a band around the whole world.
        QVERIFY(!landAt(westTile, west, { 65, -90 }));
        QVERIFY(!landAt(eastTile, east, { 65, 90 }));
    }

    void ringAroundThePole()
    {
        // A coast around the south pole, as the data has Antarctica: west to east, back to its start.
        OutlineFile file;
        file.addRing({ { -18000, -7000 }, { -9000, -7100 }, { 0, -7000 }, { 9000, -7100 }, { 17900, -7000 },
            { -18000, -7000 } });
        const auto world = WorldOutline::read(file.bytes());
        QVERIFY(world);
        for (const TileKey key : { TileKey { 1, 0, 1 }, TileKey { 1, 1, 1 } }) {
            const QImage tile = renderTile(*world, key, colors);
            const double lon = key.x == 0 ? -90 : 90;
            QVERIFY(landAt(tile, key, { -75, lon }));
            QVERIFY(landAt(tile, key, { -85, lon + 5 }));
            QVERIFY(!landAt(tile, key, { -60, lon }));
        }
    }

    void bundledWorld()
    {
        MapTileProvider& tiles = MapTileProvider::shared();
        QVERIFY(tiles.hasWorld());
        const TileKey europe { 1, 1, 0 };
        QVERIFY(tiles.tile(europe, colors).isNull());
        QTRY_VERIFY(!tiles.cachedTile(europe, colors).isNull());
        const QImage tile = tiles.tile(europe, colors);
        QVERIFY(landAt(tile, europe, { 50, 10 })); // Germany
        QVERIFY(landAt(tile, europe, { 60, 100 })); // Siberia
        QVERIFY(!landAt(tile, europe, { 40, 160 })); // the Pacific
        QVERIFY(!landAt(tile, europe, { 35, 18 })); // the Mediterranean
    }

    void markerDots()
    {
        const auto paint = [](bool selected, bool anySelected) {
            QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paintMarkerDot(painter, QPointF(11, 11), selected, false, anySelected);
            painter.end();
            return image;
        };
        const QColor selected = paint(true, true).pixelColor(11, 11);
        const QColor plain = paint(false, false).pixelColor(11, 11);
        const QColor dimmed = paint(false, true).pixelColor(11, 11);
        QCOMPARE(selected, QColor::fromRgb(0x4CAF50));
        QCOMPARE(plain, QColor::fromRgb(0x2196F3));
        QVERIFY(dimmed.alpha() < 200 && dimmed.alpha() > 140);
        // The halo reaches beyond the dot but stays inside the marker.
        QVERIFY(paint(true, true).pixelColor(11, 3).alpha() > 0);
        QCOMPARE(paint(true, true).pixelColor(0, 11).alpha(), 0);
    }

    void widgetFollowsSelection()
    {
        MapTileProvider tiles(nullptr);
        TileMapBackground map(nullptr, &tiles);
        map.resize(1280, 800);
        const MapCoordinate hongKong { 22.3, 114.2 };
        const MapCoordinate tokyo { 35.7, 139.7 };
        map.showMarkers({ { hongKong, false }, { tokyo, false } });
        (void)map.grab();
        QVERIFY(map.hasDrawn());
        QCOMPARE(map.camera(), (MapCamera { { 30, 100 }, 3 }));
        QCOMPARE(map.mapOpacity(), 0.92);

        map.showMarkers({ { hongKong, true }, { tokyo, false } });
        QCOMPARE(map.camera(), (MapCamera { hongKong, 5.8 }));
        map.showMarkers({ { hongKong, false }, { tokyo, true } });
        QCOMPARE(map.camera(), (MapCamera { tokyo, 5.8 }));

        // The user pans and zooms out a little: a rebuild leaves that alone …
        const MapCamera panned { { 30, 130 }, 4.5 };
        map.moveCamera(panned);
        map.showMarkers({ { hongKong, false }, { tokyo, true } });
        QCOMPARE(map.camera(), panned);
        // … but below zoom 4 it brings the node back.
        map.moveCamera({ { 30, 130 }, 3.9 });
        map.showMarkers({ { hongKong, false }, { tokyo, true } });
        QCOMPARE(map.camera(), (MapCamera { tokyo, 5.8 }));
        // Clearing the selection leaves the camera.
        map.showMarkers({ { hongKong, false }, { tokyo, false } });
        QCOMPARE(map.camera(), (MapCamera { tokyo, 5.8 }));

        // The wheel zooms, within 1 to 6.
        for (int i = 0; i < 20; ++i) {
            QWheelEvent wheel(QPointF(640, 400), map.mapToGlobal(QPointF(640, 400)), {}, QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&map, &wheel);
        }
        QCOMPARE(map.camera().zoom, 1.0);
        map.setMapOpacity(3);
        QCOMPARE(map.mapOpacity(), 1.0);
    }

    void cacheKeepsTheDrawnView()
    {
        OutlineFile file;
        file.addRing({ { 0, 0 }, { 2000, 0 }, { 2000, 2000 }, { 0, 0 } });
        MapTileProvider tiles(WorldOutline::read(file.bytes()));
        TileMapBackground map(nullptr, &tiles);
        const auto cached = [&](const QList<TilePlacement>& view) {
            return std::all_of(view.begin(), view.end(),
                [&](const TilePlacement& p) { return !tiles.cachedTile(p.key, map.tileColors()).isNull(); });
        };
        const auto anyCached = [&](const QList<TilePlacement>& view) {
            return std::any_of(view.begin(), view.end(),
                [&](const TilePlacement& p) { return !tiles.cachedTile(p.key, map.tileColors()).isNull(); });
        };
        map.resize(800, 600);
        (void)map.grab();
        const QList<TilePlacement> world = map::visibleTiles(map.camera(), map.size());
        QTRY_VERIFY_WITH_TIMEOUT(((void)map.grab(), cached(world)), 30000);

        // Zoomed in, the tiles of the level left behind stand in until the new ones are drawn,
        // then go.
        map.moveCamera({ { 10, 10 }, 5.8 });
        const QList<TilePlacement> closer = map::visibleTiles(map.camera(), map.size());
        QTRY_VERIFY_WITH_TIMEOUT(((void)map.grab(), cached(closer) && !anyCached(world)), 30000);
        QCOMPARE(tiles.cachedCount(), int(closer.size()));

        // A view of more tiles than the cache first had room for is drawn in full, without
        // pushing its own tiles out.
        map.resize(2560, 1600);
        map.moveCamera({ { 10, 10 }, 5.5 });
        const QList<TilePlacement> wide = map::visibleTiles(map.camera(), map.size());
        QVERIFY(wide.size() > 64);
        QTRY_VERIFY_WITH_TIMEOUT(((void)map.grab(), cached(wide)), 30000);
        QCOMPARE(tiles.cachedCount(), int(wide.size()));
    }

    void widgetOpensOnSelection()
    {
        MapTileProvider tiles(nullptr);
        TileMapBackground map(nullptr, &tiles);
        map.resize(800, 600);
        const MapCoordinate node { 1.35, 103.8 };
        map.showMarkers({ { { 22.3, 114.2 }, false }, { node, true } });
        (void)map.grab();
        QCOMPARE(map.camera(), (MapCamera { node, 5.8 }));
        QCoreApplication::processEvents();
        QCOMPARE(map.camera(), (MapCamera { node, 5.8 }));
    }

    // Markers lie in list order, a later one over an earlier one, whichever is selected.
    void overlappingMarkersLieInListOrder_data()
    {
        QTest::addColumn<bool>("selectedFirst");
        QTest::addColumn<bool>("blueOnTop");
        QTest::newRow("selected first: the dimmed neighbour lies over it") << true << true;
        QTest::newRow("selected last: it lies over the neighbour") << false << false;
    }

    void overlappingMarkersLieInListOrder()
    {
        QFETCH(bool, selectedFirst);
        QFETCH(bool, blueOnTop);
        MapTileProvider tiles(nullptr);
        TileMapBackground map(nullptr, &tiles);
        map.resize(400, 300);
        // About 4 px apart at the zoom the map opens on a selection: the dots overlap.
        const MapCoordinate node { 1.35, 103.8 };
        const MapMarkerData selected { node, true };
        const MapMarkerData neighbour { { 1.35, 103.9 }, false };
        map.showMarkers(selectedFirst ? QList { selected, neighbour } : QList { neighbour, selected });
        (void)map.grab();
        QCOMPARE(map.camera(), (MapCamera { node, 5.8 }));
        const QPoint between = (map::toScreen(map.camera(), map.size(), node)
                                   + map::toScreen(map.camera(), map.size(), neighbour.coordinate))
                                   .toPoint()
            / 2;
        const QColor pixel = map.grab().toImage().pixelColor(between);
        QCOMPARE(pixel.blue() > pixel.green(), blueOnTop);
    }
};

KARVO_TEST_GUI_MAIN(TestTileMap)
#include "tst_tile_map.moc"
