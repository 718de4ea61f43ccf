#include "ui/widgets/progress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"

namespace karvo {

namespace {

AnimationController* loop(QObject* owner, int durationMs, double& phase, QWidget* target)
{
    auto* animation = new AnimationController(durationMs, owner);
    QObject::connect(animation, &AnimationController::valueChanged, target, [&phase, target](double v) {
        phase = v;
        target->update();
    });
    return animation;
}

// A round-capped arc of `sweep` degrees from `start` (Qt's angles, counter-clockwise from three
// o'clock; a negative sweep runs clockwise).
void paintSpinnerArc(
    QPainter& painter, const QRectF& ring, const QColor& color, double stroke, double start, double sweep)
{
    painter.save();
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(ring, int(start * 16), int(sweep * 16));
    painter.restore();
}

} // namespace

void paintCircularProgress(QPainter& painter, const QRectF& ring, const QColor& color, double stroke, double phase)
{
    // The arc grows and shrinks while the whole ring turns.
    const double sweep = 30 + 240 * (0.5 - 0.5 * std::cos(phase * 2 * std::numbers::pi));
    const double start = -phase * 720 - sweep / 2;
    paintSpinnerArc(painter, ring, color, stroke, start, sweep);
}

SpinnerTicker::SpinnerTicker(QWidget* target)
    : QObject(target)
    , _target(target)
    , _clock(new AnimationController(circularProgressCycleMs, this))
{
    // 25 frames a second, as the proxy cards' spinner: a list of spinners costs less than at
    // the clock's usual frame rate.
    _clock->setTickInterval(40);
    connect(_clock, &AnimationController::valueChanged, this, &SpinnerTicker::tick);
}

bool SpinnerTicker::isActive() const
{
    return _clock->isAnimating();
}

double SpinnerTicker::phase()
{
    _painted = true;
    if (!_clock->isAnimating() && _target->isVisible())
        _clock->repeat(false);
    return std::fmod(_rest + _clock->value(), 1.0);
}

void SpinnerTicker::tick()
{
    // The clock set back to rest below, or held still without time.
    if (!_clock->isAnimating())
        return;
    if (!_painted || !_target->isVisible()) {
        // The next spinner goes on from where this one stopped, not from the top.
        _rest = std::fmod(_rest + _clock->value(), 1.0);
        _clock->setValue(0);
        return;
    }
    _painted = false;
    _target->update();
}

CircularProgressIndicator::CircularProgressIndicator(int size, double strokeWidth, QWidget* parent)
    : QWidget(parent)
    , _size(size)
    , _stroke(strokeWidth)
    , _animation(loop(this, circularProgressCycleMs, _phase, this))
{
    setFixedSize(size, size);
}

void CircularProgressIndicator::setColor(std::optional<QColor> color)
{
    _color = color;
    update();
}

void CircularProgressIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _animation->repeat(false);
}

void CircularProgressIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _animation->stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(_stroke, _stroke, -_stroke, -_stroke);
    paintCircularProgress(painter, box, _color.value_or(colorScheme().primary), _stroke, _phase);
}

LinearProgressIndicator::LinearProgressIndicator(QWidget* parent)
    : QWidget(parent)
    , _animation(loop(this, 1800, _phase, this))
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgressIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _animation->repeat(false);
}

void LinearProgressIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _animation->stop();
}

void LinearProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const double w = width();
    painter.fillRect(rect(), s.secondaryContainer);
    // Two segments chase each other across the track.
    auto segment = [&](double head, double tail) {
        const double left = std::clamp(tail, 0.0, 1.0) * w;
        const double right = std::clamp(head, 0.0, 1.0) * w;
        if (right > left)
            painter.fillRect(QRectF(left, 0, right - left, height()), s.primary);
    };
    const double t = _phase;
    segment(std::pow(std::min(1.0, t * 1.6), 0.7) * 1.4, std::pow(std::min(1.0, t * 1.6), 1.6) * 1.4 - 0.2);
    const double u = std::max(0.0, t - 0.45) / 0.55;
    segment(std::pow(u, 0.6) * 1.2, std::pow(u, 1.4) * 1.2 - 0.1);
}

// ---- UsageBar -----------------------------------------------------------------------------

UsageBar::UsageBar(int thickness, double radius, Fill fill, QWidget* parent)
    : QWidget(parent)
    , _radius(radius)
    , _fill(fill)
{
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageBar::setValue(double value)
{
    _value = std::clamp(value, 0.0, 1.0);
    update();
}

void UsageBar::setColors(const QColor& bar, const QColor& track)
{
    _bar = bar;
    _track = track;
    update();
}

void UsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF all(rect());
    QRectF filled = all;
    filled.setWidth(all.width() * _value);
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(all.right());
    if (_fill == Fill::clipped) {
        QPainterPath track;
        track.addRoundedRect(all, _radius, _radius);
        painter.setClipPath(track);
        painter.fillRect(all, _track);
        if (_value > 0)
            painter.fillRect(filled, _bar);
        return;
    }
    painter.setBrush(_track);
    painter.drawRoundedRect(all, _radius, _radius);
    if (_value <= 0)
        return;
    painter.setBrush(_bar);
    painter.drawRoundedRect(filled, std::min(_radius, filled.width() / 2), _radius);
}

} // namespace karvo

#include "moc_progress.cpp"
