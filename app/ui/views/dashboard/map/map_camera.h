#pragma once

// The dashboard map's geometry as plain functions: the spherical web-Mercator projection, the
// camera (centre and zoom) with its limits, dragging, flinging and zooming around a point, the
// tiles a view needs, and when a change of the selected node moves the camera.

#include <cmath>
#include <optional>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "providers/derived_providers.h"

namespace karvo::map {

inline constexpr double tileSize = 256;
// The latitude at which the square Mercator world ends.
inline constexpr double maxLatitude = 85.0511287798066;
// The zoom the camera takes to show a selected node, and below which a rebuild brings it back.
inline constexpr double selectedZoom = 5.8;
inline constexpr double followZoomThreshold = 4;
// The zoom levels tiles are drawn for.
inline constexpr int minTileZoom = 1;
inline constexpr int maxTileZoom = 6;

struct MapCamera
{
    MapCoordinate center;
    double zoom = 3;

    bool operator==(const MapCamera&) const = default;
};

struct CameraLimits
{
    double minZoom = 1;
    double maxZoom = 6;
    // The camera's view stays between these latitudes (the projection's edge where they lie beyond it).
    double north = 90;
    double south = -90;
};

// The world's edge length in pixels at a zoom.
double worldSize(double zoom);
// Pixel position in the whole world at a zoom; (0, 0) is the north-west corner.
QPointF project(MapCoordinate point, double zoom);
MapCoordinate unproject(QPointF pixel, double zoom);
// A longitude brought into [-180, 180).
double wrapLongitude(double longitude);

double clampZoom(double zoom, const CameraLimits& limits);
// The camera within its limits for a view of that size: the zoom clamped, the longitude wrapped,
// and the centre moved so that the view does not reach past the northern or southern limit
// (centred on the band when the view is taller than it).
MapCamera constrain(MapCamera camera, QSizeF viewport, const CameraLimits& limits);

// Where a geographic point appears in the view (the copy of the world nearest to the centre).
QPointF toScreen(const MapCamera& camera, QSizeF viewport, MapCoordinate point);
MapCoordinate fromScreen(const MapCamera& camera, QSizeF viewport, QPointF screen);

// The camera after the content was dragged by `delta` pixels.
MapCamera dragged(const MapCamera& camera, QPointF delta, QSizeF viewport, const CameraLimits& limits);
// The camera at `zoom` with the geographic point under `focus` (view pixels) kept in place.
MapCamera zoomedAround(
    const MapCamera& camera, double zoom, QPointF focus, QSizeF viewport, const CameraLimits& limits);
// The zoom change of a wheel turn: a notch (120 eighths of a degree) is half a level.
double wheelZoomDelta(double angleDeltaY);

// A fling glides on from the release velocity (pixels per second) and slows down exponentially.
struct Fling
{
    static constexpr double friction = 4.0; // per second
    static constexpr double stopSpeed = 20.0; // pixels per second

    QPointF velocity;

    // How far the content has moved after `seconds`.
    QPointF offsetAt(double seconds) const;
    // When the glide has slowed to a stop; 0 for a release too slow to glide.
    double duration() const;
};

// One tile of the usual numbering: row 0 at the top, columns wrapped around the world.
struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey&) const = default;
};

// A tile to draw: which one, and the view rectangle it covers.
struct TilePlacement
{
    TileKey key;
    QRectF target;
};

// The tile zoom for a camera zoom: the nearest drawn level.
int tileZoomFor(double zoom);
// The tiles that cover the view, row by row; none for an empty view.
QList<TilePlacement> visibleTiles(const MapCamera& camera, QSizeF viewport);

// The first point of the markers whose selected flag is set.
std::optional<MapCoordinate> selectedPointOf(const QList<MapMarkerData>& markers);
// The camera the map opens with.
MapCamera initialCamera(std::optional<MapCoordinate> selected, MapCoordinate initialCenter, double initialZoom);
// After the first frame: whether the camera must move to the selected point.
bool shouldApplySelectedPoint(
    std::optional<MapCoordinate> point, std::optional<MapCoordinate> lastApplied, double currentZoom);
// On a rebuild: whether the camera must move to the new selected point. A cleared selection
// leaves it alone; a new or different point moves it; the same point only when the user has
// zoomed out below the threshold.
bool shouldMoveOnUpdate(
    std::optional<MapCoordinate> oldPoint, std::optional<MapCoordinate> newPoint, double currentZoom);

} // namespace karvo::map
