#include "ui/views/dashboard/map/tile_map_background.h"

#include <algorithm>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "ui/theme/theme.h"
#include "ui/views/dashboard/map/map_marker_dot.h"
#include "ui/views/dashboard/map/map_tile_provider.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/drag_scroll.h"

namespace karvo {

using namespace map;

namespace {

// How far back the release velocity of a drag looks.
constexpr qint64 velocityWindowMs = 80;

} // namespace

TileMapBackground::TileMapBackground(QWidget* parent, MapTileProvider* tiles)
    : QWidget(parent)
    , _tiles(tiles ? *tiles : MapTileProvider::shared())
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setOwnsDrag(this);
    _clock.start();
    connect(&_tiles, &MapTileProvider::tileReady, this, &TileMapBackground::invalidate);
    connect(&theme(), &Theme::changed, this, &TileMapBackground::invalidate);
}

TileMapBackground::~TileMapBackground() = default;

void TileMapBackground::setZoomLimits(double minZoom, double maxZoom)
{
    _limits.minZoom = minZoom;
    _limits.maxZoom = maxZoom;
    if (_drawn)
        moveCamera(_camera);
}

void TileMapBackground::setMapOpacity(double opacity)
{
    _opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void TileMapBackground::setMarkers(const QList<MapMarkerData>& markers)
{
    _markers = markers;
    invalidate();
}

void TileMapBackground::setSelectedPoint(std::optional<MapCoordinate> point)
{
    const std::optional<MapCoordinate> old = _selectedPoint;
    _selectedPoint = point;
    // Before the first frame the camera opens on the point instead.
    if (_drawn && shouldMoveOnUpdate(old, point, _camera.zoom))
        _moveToPoint(*point);
}

void TileMapBackground::showMarkers(const QList<MapMarkerData>& markers)
{
    setMarkers(markers);
    setSelectedPoint(selectedPointOf(markers));
}

void TileMapBackground::moveCamera(MapCamera camera)
{
    const MapCamera constrained = constrain(camera, size(), _limits);
    if (constrained == _camera)
        return;
    _camera = constrained;
    invalidate();
}

void TileMapBackground::_moveToPoint(MapCoordinate point)
{
    _lastAppliedPoint = point;
    stopFling();
    moveCamera({ point, selectedZoom });
}

void TileMapBackground::_applySelectedPoint(std::optional<MapCoordinate> point)
{
    if (shouldApplySelectedPoint(point, _lastAppliedPoint, _camera.zoom))
        _moveToPoint(*point);
}

void TileMapBackground::firstFrame()
{
    _drawn = true;
    _camera = constrain(initialCamera(_selectedPoint, _initialCenter, _initialZoom), size(), _limits);
    _lastAppliedPoint = _selectedPoint;
    QTimer::singleShot(0, this, [this] { _applySelectedPoint(_selectedPoint); });
}

void TileMapBackground::invalidate()
{
    _frameValid = false;
    _allTiles = false;
    update();
}

QColor TileMapBackground::backgroundColor() const
{
    const ColorScheme& scheme = colorScheme();
    return scheme.isDark() ? scheme.surfaceContainerLow : scheme.surface;
}

TileColors TileMapBackground::tileColors() const
{
    const ColorScheme& scheme = colorScheme();
    if (scheme.isDark()) {
        return { lerpColor(scheme.surfaceContainerLow, scheme.primaryContainer, 0.12), scheme.surfaceContainerHighest,
            lerpColor(scheme.surfaceContainerHighest, scheme.outlineVariant, 0.55),
            lerpColor(scheme.surfaceContainerHighest, scheme.outline, 0.35) };
    }
    return { lerpColor(scheme.surfaceContainerHigh, scheme.primaryContainer, 0.22), scheme.surfaceContainerLowest,
        lerpColor(scheme.surfaceContainerLowest, scheme.outlineVariant, 0.7),
        lerpColor(scheme.surfaceContainerLowest, scheme.outline, 0.35) };
}

void TileMapBackground::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_drawn)
        _camera = constrain(_camera, size(), _limits);
    invalidate();
}

void TileMapBackground::paintEvent(QPaintEvent* event)
{
    if (!_drawn)
        firstFrame();
    if (!_frameValid || _frame.size() != size() * devicePixelRatioF())
        renderFrame();
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.drawPixmap(event->rect(), _frame, QRectF(QPointF(event->rect().topLeft()) * devicePixelRatioF(),
                                                  QSizeF(event->rect().size()) * devicePixelRatioF()));
}

void TileMapBackground::renderFrame()
{
    const qreal ratio = devicePixelRatioF();
    _frame = QPixmap((QSizeF(size()) * ratio).toSize());
    _frame.setDevicePixelRatio(ratio);
    _frame.fill(backgroundColor());
    QPainter painter(&_frame);
    const TileColors colors = tileColors();
    const QList<TilePlacement> tiles = visibleTiles(_camera, size());
    // The view's own tiles and, for each, a coarser one that stands in until it is drawn.
    _tiles.ensureRoomFor(int(tiles.size()) * 2);
    _allTiles = paintTiles(painter, colors, tiles);
    if (_allTiles) {
        QList<TileKey> keys;
        keys.reserve(tiles.size());
        for (const TilePlacement& placement : tiles)
            keys.append(placement.key);
        _tiles.keepOnly(keys, colors);
    }
    paintMarkers(painter);
    _frameValid = true;
}

bool TileMapBackground::paintTiles(QPainter& painter, const TileColors& colors, const QList<TilePlacement>& tiles)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    bool complete = true;
    for (const TilePlacement& placement : tiles) {
        const QImage image = _tiles.tile(placement.key, colors);
        if (!image.isNull()) {
            painter.drawImage(placement.target, image);
            continue;
        }
        complete = false;
        // Until the tile is drawn, a coarser one that is already at hand stands in for it.
        for (int up = 1; up < placement.key.z; ++up) {
            const TileKey parent { placement.key.z - up, placement.key.x >> up, placement.key.y >> up };
            const QImage coarse = _tiles.cachedTile(parent, colors);
            if (coarse.isNull())
                continue;
            const double part = tileSize / (1 << up);
            const QRectF source((placement.key.x - (parent.x << up)) * part, (placement.key.y - (parent.y << up)) * part,
                part, part);
            painter.drawImage(placement.target, coarse, source);
            break;
        }
    }
    return complete;
}

void TileMapBackground::paintMarkers(QPainter& painter)
{
    if (_markers.isEmpty())
        return;
    const bool anySelected = selectedPointOf(_markers).has_value();
    const bool dark = theme().isDark();
    const double world = worldSize(_camera.zoom);
    const QRectF area = QRectF(rect()).adjusted(-markerSize, -markerSize, markerSize, markerSize);
    // The selected marker last, so that it is never hidden under another.
    for (int pass = 0; pass < 2; ++pass) {
        for (const MapMarkerData& marker : _markers) {
            if (marker.isSelected != (pass == 1))
                continue;
            const QPointF at = toScreen(_camera, size(), marker.coordinate);
            // Every copy of the world in view shows the marker.
            for (double shift = -world * std::ceil(width() / world); shift <= width() + world; shift += world) {
                const QPointF copy = at + QPointF(shift, 0);
                if (area.contains(copy))
                    paintMarkerDot(painter, copy, marker.isSelected, dark, anySelected);
            }
        }
    }
}

void TileMapBackground::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    stopFling();
    _dragFrom = event->position();
    _samples = { { _clock.elapsed(), event->position() } };
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TileMapBackground::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragFrom) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    moveCamera(dragged(_camera, event->position() - *_dragFrom, size(), _limits));
    _dragFrom = event->position();
    const qint64 now = _clock.elapsed();
    _samples.append({ now, event->position() });
    while (_samples.size() > 2 && now - _samples.first().ms > velocityWindowMs)
        _samples.removeFirst();
    event->accept();
}

void TileMapBackground::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_dragFrom || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _dragFrom.reset();
    unsetCursor();
    const qint64 now = _clock.elapsed();
    if (_samples.size() >= 2 && now - _samples.last().ms < velocityWindowMs) {
        const Sample& first = _samples.first();
        const double seconds = std::max<qint64>(1, _samples.last().ms - first.ms) / 1000.0;
        startFling((_samples.last().position - first.position) / seconds);
    }
    _samples.clear();
    event->accept();
}

void TileMapBackground::wheelEvent(QWheelEvent* event)
{
    const double delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    stopFling();
    moveCamera(zoomedAround(_camera, _camera.zoom + wheelZoomDelta(delta), event->position(), size(), _limits));
    event->accept();
}

bool TileMapBackground::event(QEvent* event)
{
    // A touchpad pinch zooms around the fingers.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            stopFling();
            const double zoom = _camera.zoom + std::log2(std::max(0.01, 1 + gesture->value()));
            moveCamera(zoomedAround(_camera, zoom, mapFromGlobal(gesture->globalPosition()), size(), _limits));
            return true;
        }
    }
    return QWidget::event(event);
}

void TileMapBackground::stopFling()
{
    if (_fling)
        _fling->stop();
}

void TileMapBackground::startFling(QPointF velocity)
{
    const Fling fling { velocity };
    const double duration = fling.duration();
    if (duration <= 0)
        return;
    // Linear in time: the fling's own curve gives the offset at each moment.
    auto* animation = new AnimationController(int(duration * 1000), this);
    auto moved = std::make_shared<QPointF>();
    connect(animation, &AnimationController::valueChanged, this, [this, fling, duration, moved](double t) {
        const QPointF offset = fling.offsetAt(t * duration);
        moveCamera(dragged(_camera, offset - *moved, size(), _limits));
        *moved = offset;
    });
    connect(animation, &AnimationController::ended, animation, &QObject::deleteLater);
    _fling = animation;
    animation->forward();
}

} // namespace karvo

#include "moc_tile_map_background.cpp"
