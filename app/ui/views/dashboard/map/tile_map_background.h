#pragma once

// The world map behind the dashboard: tiles drawn from the bundled world outline in the
// theme's colours, a dot for each proxy node, and a camera that follows the selected node.
// The user drags, flings and zooms it with the wheel or a pinch; it never rotates.
//
// Every call of setMarkers, setSelectedPoint or showMarkers counts as a new build of the map:
// a new selected point moves the camera to it at zoom 5.8; the same point does so again only
// when the user has zoomed out below 4, so panning around near a node is left alone.

#include <optional>

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "providers/derived_providers.h"
#include "ui/views/dashboard/map/map_camera.h"
#include "ui/views/dashboard/map/world_outline.h"

namespace karvo {

class AnimationController;

namespace map {
class MapTileProvider;
}

class TileMapBackground : public QWidget
{
    Q_OBJECT

public:
    // Over the shared tile provider unless another is given (tests).
    explicit TileMapBackground(QWidget* parent = nullptr, map::MapTileProvider* tiles = nullptr);
    ~TileMapBackground() override;

    void setInitialCenter(MapCoordinate center) { _initialCenter = center; }
    void setInitialZoom(double zoom) { _initialZoom = zoom; }
    void setZoomLimits(double minZoom, double maxZoom);
    // The opacity the whole map is drawn at, clamped to 0..1.
    void setMapOpacity(double opacity);
    double mapOpacity() const { return _opacity; }

    // The node markers; an empty list draws none.
    void setMarkers(const QList<MapMarkerData>& markers);
    const QList<MapMarkerData>& markers() const { return _markers; }
    // The point the camera keeps in view; none leaves the camera where it is.
    void setSelectedPoint(std::optional<MapCoordinate> point);
    std::optional<MapCoordinate> selectedPoint() const { return _selectedPoint; }
    // The markers and, as the selected point, the first selected marker's point.
    void showMarkers(const QList<MapMarkerData>& markers);

    // The camera; meaningful once the map has been drawn.
    map::MapCamera camera() const { return _camera; }
    // Moves the camera as a gesture would (within the limits).
    void moveCamera(map::MapCamera camera);
    bool hasDrawn() const { return _drawn; }
    // Whether the last frame had every tile of its view (none stood in by a coarser one).
    bool hasAllTiles() const { return _allTiles; }
    // The colours the tiles are drawn in, from the theme.
    map::TileColors tileColors() const;
    const map::CameraLimits& limits() const { return _limits; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _moveToPoint(MapCoordinate point);
    void _applySelectedPoint(std::optional<MapCoordinate> point);
    void firstFrame();
    void invalidate();
    void renderFrame();
    // False while a tile is still being drawn (a coarser one or none stands in for it).
    bool paintTiles(QPainter& painter, const map::TileColors& colors, const QList<map::TilePlacement>& tiles);
    void paintMarkers(QPainter& painter);
    void stopFling();
    void startFling(QPointF velocity);
    QColor backgroundColor() const;

    map::MapTileProvider& _tiles;
    MapCoordinate _initialCenter { 30, 100 };
    double _initialZoom = 3.0;
    map::CameraLimits _limits;
    double _opacity = 0.92;

    QList<MapMarkerData> _markers;
    std::optional<MapCoordinate> _selectedPoint;
    std::optional<MapCoordinate> _lastAppliedPoint;
    map::MapCamera _camera;
    bool _drawn = false;

    QPixmap _frame;
    bool _frameValid = false;
    bool _allTiles = false;

    // Dragging: the last position and recent samples for the release velocity.
    std::optional<QPointF> _dragFrom;
    struct Sample
    {
        qint64 ms;
        QPointF position;
    };
    QList<Sample> _samples;
    QElapsedTimer _clock;
    QPointer<AnimationController> _fling;
};

} // namespace karvo
