#include "ui/widgets/palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/widgets/drag_scroll.h"

namespace karvo {

namespace {

QColor hueColor(double hue)
{
    return QColor::fromHsvF(float(std::fmod(hue, 360.0) / 360.0), 1.0f, 1.0f);
}

void strokeThumb(QPainter& painter, QPointF at, double radius)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(fixedColors::black, 5));
    painter.drawEllipse(at, radius, radius);
    painter.setPen(QPen(fixedColors::white, 3));
    painter.drawEllipse(at, radius, radius);
}

} // namespace

PaletteGeometry PaletteGeometry::of(QSizeF size)
{
    PaletteGeometry g;
    const double m = std::min(size.width(), size.height());
    g.centre = { size.width() / 2.0, size.height() / 2.0 };
    g.outerRadius = m / 2.0;
    g.innerRadius = m / 2.0 - ringWidth;
    g.half = (g.innerRadius - gap) / std::numbers::sqrt2;
    return g;
}

double PaletteGeometry::vectorToHue(QPointF p)
{
    return std::fmod(std::atan2(p.y(), p.x()) * 180.0 / std::numbers::pi + 360.0, 360.0);
}

QPointF PaletteGeometry::hueToVector(QPointF centre, double radians, double radius)
{
    return { centre.x() + radius * std::cos(radians), centre.y() + radius * std::sin(radians) };
}

Palette::Palette(Holder<QColor>* controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
{
    setFocusPolicy(Qt::StrongFocus);
    setOwnsDrag(this);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    onLocaleChanged(this, [this] { setAccessibleName(l10n().palette()); });
    if (_controller) {
        const QColor color = _controller->value();
        float h = 0;
        float s = 0;
        float v = 0;
        color.getHsvF(&h, &s, &v);
        _colorHue = h < 0 ? 0.0 : double(h) * 360.0; // an achromatic colour has no hue
        _colorSaturation = double(s);
        _colorValue = double(v);
        // A fully transparent colour means none was picked yet; it would make every pick invisible
        // too (picks keep the alpha), so what the palette shows is what the holder holds from now on.
        if (!color.isValid() || color.alpha() == 0)
            handleChange();
        connect(_controller, &HolderBase::changed, this, qOverload<>(&QWidget::update));
    }
}

void Palette::handleChange()
{
    if (!_controller)
        return;
    const QColor current = _controller->value();
    const int alpha = current.isValid() && current.alpha() > 0 ? current.alpha() : 255;
    QColor next = QColor::fromHsvF(float(_colorHue / 360.0), float(_colorSaturation), float(_colorValue));
    next.setAlpha(alpha);
    _controller->setValue(next.toRgb());
    update();
}

void Palette::setShade(QPointF p, const PaletteGeometry& g)
{
    _colorSaturation = std::clamp(0.5 + 0.5 * p.x() / g.half, 0.0, 1.0);
    _colorValue = std::clamp(0.5 - 0.5 * p.y() / g.half, 0.0, 1.0);
}

void Palette::onStart(QPointF position)
{
    const PaletteGeometry g = PaletteGeometry::of(size());
    const QPointF p = position - g.centre;
    const double d = std::hypot(p.x(), p.y());
    _shadeDrag = std::abs(p.x()) < g.half && std::abs(p.y()) < g.half;
    _ringDrag = g.innerRadius <= d && d <= g.innerRadius + PaletteGeometry::ringWidth;
    if (_shadeDrag) {
        setShade(p, g);
        handleChange();
    } else if (_ringDrag) {
        _colorHue = PaletteGeometry::vectorToHue(p);
        handleChange();
    }
}

void Palette::onUpdate(QPointF position)
{
    const PaletteGeometry g = PaletteGeometry::of(size());
    const QPointF p = position - g.centre;
    if (_shadeDrag) {
        _ringDrag = false;
        setShade(p, g);
        handleChange();
    } else if (_ringDrag) {
        _shadeDrag = false;
        _colorHue = PaletteGeometry::vectorToHue(p);
        handleChange();
    }
}

void Palette::onEnd()
{
    _shadeDrag = false;
    _ringDrag = false;
}

void Palette::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    onStart(event->position());
}

void Palette::mouseMoveEvent(QMouseEvent* event)
{
    onUpdate(event->position());
}

void Palette::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        onEnd();
}

// Keyboard: arrows move in the square, Page Up/Down turn the ring; Shift takes bigger steps.
void Palette::keyPressEvent(QKeyEvent* event)
{
    const bool big = event->modifiers() & Qt::ShiftModifier;
    const double step = big ? 0.1 : 0.01;
    switch (event->key()) {
    case Qt::Key_Left:
        _colorSaturation = std::clamp(_colorSaturation - step, 0.0, 1.0);
        break;
    case Qt::Key_Right:
        _colorSaturation = std::clamp(_colorSaturation + step, 0.0, 1.0);
        break;
    case Qt::Key_Up:
        _colorValue = std::clamp(_colorValue + step, 0.0, 1.0);
        break;
    case Qt::Key_Down:
        _colorValue = std::clamp(_colorValue - step, 0.0, 1.0);
        break;
    case Qt::Key_PageUp:
        _colorHue = std::fmod(_colorHue + (big ? 10.0 : 1.0), 360.0);
        break;
    case Qt::Key_PageDown:
        _colorHue = std::fmod(_colorHue + 360.0 - (big ? 10.0 : 1.0), 360.0);
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    handleChange();
}

void Palette::resizeEvent(QResizeEvent* event)
{
    _ring = QPixmap();
    QWidget::resizeEvent(event);
}

QPixmap& Palette::ring()
{
    const qreal ratio = devicePixelRatioF();
    if (!_ring.isNull() && _ring.devicePixelRatio() == ratio)
        return _ring;
    _ring = QPixmap((QSizeF(size()) * ratio).toSize());
    _ring.setDevicePixelRatio(ratio);
    _ring.fill(Qt::transparent);
    QPainter painter(&_ring);
    painter.setRenderHint(QPainter::Antialiasing);
    const PaletteGeometry g = PaletteGeometry::of(size());
    const double r = g.outerRadius - PaletteGeometry::ringWidth / 2.0;
    const QRectF circle(g.centre.x() - r, g.centre.y() - r, 2 * r, 2 * r);
    // One arc per degree, each a little wider than a degree so no seam shows between them. Qt's
    // angles grow anticlockwise, hues clockwise on screen.
    for (int i = 0; i < 360; ++i) {
        painter.setPen(QPen(hueColor(i), PaletteGeometry::ringWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(circle, int(std::lround(-(i - 0.5) * 16.0)), int(std::lround(1.5 * 16.0)));
    }
    return _ring;
}

void Palette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PaletteGeometry g = PaletteGeometry::of(size());

    // The shade square: white to the pure hue, then transparent to black over it.
    const QRectF square(g.centre.x() - g.half, g.centre.y() - g.half, 2 * g.half, 2 * g.half);
    QPainterPath shape;
    shape.addRoundedRect(square, PaletteGeometry::cornerRadius, PaletteGeometry::cornerRadius);
    QLinearGradient across(square.topLeft(), square.topRight());
    across.setColorAt(0, fixedColors::white);
    across.setColorAt(1, hueColor(_colorHue));
    painter.fillPath(shape, across);
    QLinearGradient down(square.topLeft(), square.bottomLeft());
    down.setColorAt(0, fixedColors::blackAt(0));
    down.setColorAt(1, fixedColors::black);
    painter.fillPath(shape, down);

    strokeThumb(painter,
        { g.centre.x() + (2 * _colorSaturation - 1) * g.half, g.centre.y() + (1 - 2 * _colorValue) * g.half }, 12);

    painter.drawPixmap(0, 0, ring());
    strokeThumb(painter,
        PaletteGeometry::hueToVector(
            g.centre, (_colorHue + 360.0) * std::numbers::pi / 180.0, g.outerRadius - PaletteGeometry::ringWidth / 2.0),
        14);
}

} // namespace karvo

#include "moc_palette.cpp"
