#include "ui/views/dashboard/map/map_camera.h"

#include <algorithm>
#include <numbers>

namespace karvo::map {

double worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

QPointF project(MapCoordinate point, double zoom)
{
    const double size = worldSize(zoom);
    const double latitude = std::clamp(point.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    const double x = (point.longitude + 180) / 360;
    const double y = (1 - std::log(std::tan(std::numbers::pi / 4 + latitude / 2)) / std::numbers::pi) / 2;
    return { x * size, y * size };
}

MapCoordinate unproject(QPointF pixel, double zoom)
{
    const double size = worldSize(zoom);
    const double longitude = pixel.x() / size * 360 - 180;
    const double n = std::numbers::pi * (1 - 2 * pixel.y() / size);
    const double latitude = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return { latitude, longitude };
}

double wrapLongitude(double longitude)
{
    if (longitude >= -180 && longitude < 180)
        return longitude;
    double wrapped = std::fmod(longitude + 180, 360);
    if (wrapped < 0)
        wrapped += 360;
    return wrapped - 180;
}

double clampZoom(double zoom, const CameraLimits& limits)
{
    return std::clamp(zoom, limits.minZoom, std::max(limits.minZoom, limits.maxZoom));
}

MapCamera constrain(MapCamera camera, QSizeF viewport, const CameraLimits& limits)
{
    camera.zoom = clampZoom(camera.zoom, limits);
    camera.center.longitude = wrapLongitude(camera.center.longitude);
    const double top = project({ limits.north, 0 }, camera.zoom).y();
    const double bottom = project({ limits.south, 0 }, camera.zoom).y();
    const double half = viewport.height() / 2;
    const QPointF center = project(camera.center, camera.zoom);
    const double y = bottom - top <= viewport.height() ? (top + bottom) / 2
                                                       : std::clamp(center.y(), top + half, bottom - half);
    // A camera that fits keeps its exact latitude.
    if (y != center.y())
        camera.center.latitude = unproject({ center.x(), y }, camera.zoom).latitude;
    return camera;
}

QPointF toScreen(const MapCamera& camera, QSizeF viewport, MapCoordinate point)
{
    const double size = worldSize(camera.zoom);
    QPointF offset = project(point, camera.zoom) - project(camera.center, camera.zoom);
    // The copy of the world nearest to the centre.
    offset.setX(offset.x() - size * std::round(offset.x() / size));
    return offset + QPointF(viewport.width() / 2, viewport.height() / 2);
}

MapCoordinate fromScreen(const MapCamera& camera, QSizeF viewport, QPointF screen)
{
    const QPointF pixel
        = project(camera.center, camera.zoom) + screen - QPointF(viewport.width() / 2, viewport.height() / 2);
    MapCoordinate point = unproject(pixel, camera.zoom);
    point.longitude = wrapLongitude(point.longitude);
    return point;
}

MapCamera dragged(const MapCamera& camera, QPointF delta, QSizeF viewport, const CameraLimits& limits)
{
    MapCamera moved = camera;
    moved.center = unproject(project(camera.center, camera.zoom) - delta, camera.zoom);
    return constrain(moved, viewport, limits);
}

MapCamera zoomedAround(
    const MapCamera& camera, double zoom, QPointF focus, QSizeF viewport, const CameraLimits& limits)
{
    const QPointF fromCenter = focus - QPointF(viewport.width() / 2, viewport.height() / 2);
    const MapCoordinate anchor = unproject(project(camera.center, camera.zoom) + fromCenter, camera.zoom);
    MapCamera zoomed;
    zoomed.zoom = clampZoom(zoom, limits);
    zoomed.center = unproject(project(anchor, zoomed.zoom) - fromCenter, zoomed.zoom);
    return constrain(zoomed, viewport, limits);
}

double wheelZoomDelta(double angleDeltaY)
{
    return angleDeltaY / 120.0 * 0.5;
}

QPointF Fling::offsetAt(double seconds) const
{
    const double t = std::clamp(seconds, 0.0, duration());
    return velocity * ((1 - std::exp(-friction * t)) / friction);
}

double Fling::duration() const
{
    const double speed = std::hypot(velocity.x(), velocity.y());
    if (speed <= stopSpeed)
        return 0;
    return std::log(speed / stopSpeed) / friction;
}

int tileZoomFor(double zoom)
{
    return std::clamp(int(std::lround(zoom)), minTileZoom, maxTileZoom);
}

QList<TilePlacement> visibleTiles(const MapCamera& camera, QSizeF viewport)
{
    QList<TilePlacement> tiles;
    if (viewport.isEmpty())
        return tiles;
    const int z = tileZoomFor(camera.zoom);
    const double scale = std::exp2(camera.zoom - z);
    const int count = 1 << z;
    const QPointF center = project(camera.center, z);
    const double left = center.x() - viewport.width() / 2 / scale;
    const double top = center.y() - viewport.height() / 2 / scale;
    const double right = center.x() + viewport.width() / 2 / scale;
    const double bottom = center.y() + viewport.height() / 2 / scale;
    const int firstRow = std::max(0, int(std::floor(top / tileSize)));
    // A tile that only touches the view's far edge is not needed.
    const int lastRow = std::min(count - 1, int(std::ceil(bottom / tileSize)) - 1);
    const int firstColumn = int(std::floor(left / tileSize));
    const int lastColumn = int(std::ceil(right / tileSize)) - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // Whole-pixel edges, so that neighbouring tiles meet without a seam.
            const double x = (column * tileSize - left) * scale;
            const double y = (row * tileSize - top) * scale;
            const QRectF target(QPointF(std::round(x), std::round(y)),
                QPointF(std::round(x + tileSize * scale), std::round(y + tileSize * scale)));
            tiles.append({ TileKey { z, ((column % count) + count) % count, row }, target });
        }
    }
    return tiles;
}

std::optional<MapCoordinate> selectedPointOf(const QList<MapMarkerData>& markers)
{
    for (const MapMarkerData& marker : markers)
        if (marker.isSelected)
            return marker.coordinate;
    return std::nullopt;
}

MapCamera initialCamera(std::optional<MapCoordinate> selected, MapCoordinate initialCenter, double initialZoom)
{
    if (selected)
        return { *selected, selectedZoom };
    return { initialCenter, initialZoom };
}

bool shouldApplySelectedPoint(
    std::optional<MapCoordinate> point, std::optional<MapCoordinate> lastApplied, double currentZoom)
{
    if (!point)
        return false;
    return !(point == lastApplied && currentZoom >= followZoomThreshold);
}

bool shouldMoveOnUpdate(
    std::optional<MapCoordinate> oldPoint, std::optional<MapCoordinate> newPoint, double currentZoom)
{
    if (!newPoint)
        return false;
    if (!oldPoint || *oldPoint != *newPoint)
        return true;
    return currentZoom < followZoomThreshold;
}

} // namespace karvo::map
