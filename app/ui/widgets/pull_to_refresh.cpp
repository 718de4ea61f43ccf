#include "ui/widgets/pull_to_refresh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "common/task.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// Past the threshold the indicator follows the hand a little further, then stops.
constexpr double maxPull = 1.25;
constexpr double stroke = 2.5;
constexpr int shadowRoom = 6;
constexpr int settleMs = 200;
// A wheel that stops turning short of the threshold lets go after this pause.
constexpr int wheelIdleMs = 250;
// One notch of a mouse wheel (120 eighths of a degree) overscrolls this far.
constexpr double wheelNotchPx = 40;

} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, std::function<QCoro::Task<>()> refresh)
    : QWidget(area)
    , _area(area)
    , _refresh(std::move(refresh))
    , _wheelIdle(new QTimer(this))
    , _settle(new AnimationController(settleMs, this))
    , _spinner(new SpinnerTicker(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    _wheelIdle->setSingleShot(true);
    _wheelIdle->setInterval(wheelIdleMs);
    connect(_wheelIdle, &QTimer::timeout, this, [this] {
        if (_phase == Phase::dragging || _phase == Phase::armed)
            release();
    });
    connect(_settle, &AnimationController::valueChanged, this, [this](double t) {
        if (_phase != Phase::settling)
            return;
        if (!_dismissing)
            _pull = _settleFrom * (1 - t);
        update();
    });
    connect(_settle, &AnimationController::ended, this, [this] {
        if (_phase != Phase::settling)
            return;
        _pull = 0;
        _dismissing = false;
        setPhase(Phase::idle);
    });
    qApp->installEventFilter(this);
}

void PullToRefresh::setColors(QColor ColorScheme::*indicator, QColor ColorScheme::*background)
{
    _indicator = indicator;
    _background = background;
    update();
}

bool PullToRefresh::atTop() const
{
    const QScrollBar* bar = _area->verticalScrollBar();
    return bar->value() == bar->minimum();
}

bool PullToRefresh::onContent(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !_area || !_area->isVisible() || !_area->isEnabled())
        return false;
    QWidget* viewport = _area->viewport();
    return widget == viewport || viewport->isAncestorOf(widget);
}

bool PullToRefresh::inNestedArea(const QWidget* widget) const
{
    for (const QWidget* current = widget; current && current != _area; current = current->parentWidget()) {
        const auto* nested = qobject_cast<const QAbstractScrollArea*>(current);
        if (nested && (nested->viewport() == widget || nested->viewport()->isAncestorOf(widget)))
            return true;
    }
    return false;
}

void PullToRefresh::setPull(double pull)
{
    _pull = std::clamp(pull, 0.0, maxPull);
    setPhase(_pull >= 1 ? Phase::armed : Phase::dragging);
    update();
}

void PullToRefresh::setPhase(Phase phase)
{
    if (phase == _phase)
        return;
    _phase = phase;
    if (phase == Phase::idle) {
        hide();
    } else if (isHidden()) {
        place();
        raise();
        show();
    }
    update();
    Q_EMIT phaseChanged(phase);
}

void PullToRefresh::place()
{
    const QRect viewport = _area->viewport()->geometry();
    // Tall enough for the disc and its shadow at the furthest pull past the threshold.
    const int reach = int(std::ceil((displacement + diameter + shadowRoom) * maxPull));
    setGeometry(viewport.x(), viewport.y(), viewport.width(), reach);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The window hears the press before the widget under the pointer does.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        // The same press travels up to the parents when a child ignores it: the first widget's
        // answer counts, also when it declined.
        if (mouse->globalPosition() == _pressGlobal && mouse->timestamp() == _pressTime)
            return false;
        _pressGlobal = mouse->globalPosition();
        _pressTime = mouse->timestamp();
        _tracking = false;
        _pulling = false;
        if (mouse->button() != Qt::LeftButton || !onContent(watched) || _phase == Phase::refreshing)
            return false;
        for (QWidget* current = widget; current && current != _area; current = current->parentWidget())
            if (ownsDrag(current))
                return false;
        // A list inside the content scrolls (and pulls) on its own.
        if (inNestedArea(widget))
            return false;
        _pressed = widget;
        _tracking = true;
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_tracking || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF delta = mouse->globalPosition() - _pressGlobal;
        if (!_pulling) {
            if (delta.manhattanLength() < QApplication::startDragDistance())
                return false;
            // Only a downward drag on content already at its top pulls; any other scrolls.
            // Someone took the mouse for a drag of their own (a reorder after a long press).
            QWidget* grabber = QWidget::mouseGrabber();
            if (delta.y() <= std::abs(delta.x()) || !atTop() || (grabber && !onContent(grabber))) {
                _tracking = false;
                return false;
            }
            _pulling = true;
            _settle->stop();
            _dismissing = false;
            // The pressed control lets go without acting: a release far outside it is no click.
            if (_pressed) {
                const QPointF away(-10000, -10000);
                QMouseEvent cancel(
                    QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                _tracking = false;
                QApplication::sendEvent(_pressed, &cancel);
                _tracking = true;
            }
        }
        setPull(std::max(0.0, delta.y()) / threshold);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_tracking || mouse->button() != Qt::LeftButton)
            return false;
        const bool pulled = _pulling;
        _tracking = false;
        _pulling = false;
        if (pulled)
            release();
        return pulled;
    }
    case QEvent::Wheel: {
        if (!onContent(watched) || _phase == Phase::refreshing || inNestedArea(static_cast<QWidget*>(watched)))
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->phase() == Qt::ScrollEnd) {
            if (_wheel > 0)
                release();
            return false;
        }
        const double up
            = !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0 * wheelNotchPx;
        if (_wheel <= 0 && (up <= 0 || !atTop()))
            return false;
        // The glide after the fingers leave the pad pulls no further.
        if (wheel->phase() == Qt::ScrollMomentum)
            return true;
        if (_wheel <= 0) {
            _settle->stop();
            _dismissing = false;
        }
        _wheel = std::max(0.0, _wheel + up);
        if (_wheel <= 0) {
            _pull = 0;
            setPhase(Phase::idle);
            return true;
        }
        setPull(_wheel / threshold);
        // A mouse wheel has no end of its gesture: past the threshold it refreshes at once.
        if (wheel->phase() == Qt::NoScrollPhase && _phase == Phase::armed)
            release();
        else
            _wheelIdle->start();
        return true;
    }
    default:
        return false;
    }
}

void PullToRefresh::release()
{
    _wheel = 0;
    _wheelIdle->stop();
    if (_phase == Phase::armed)
        startRefresh();
    else if (_phase == Phase::dragging)
        settleFrom(_pull, false);
}

void PullToRefresh::startRefresh()
{
    _pull = 1;
    setPhase(Phase::refreshing);
    runDetached(runRefresh(), u"pull to refresh"_s);
}

QCoro::Task<> PullToRefresh::runRefresh()
{
    const QPointer<PullToRefresh> alive(this);
    try {
        co_await _refresh();
    } catch (...) {
        // The page reports its own failures; the indicator still goes away.
    }
    if (alive)
        settleFrom(1, true);
}

void PullToRefresh::settleFrom(double pull, bool dismiss)
{
    _settleFrom = pull;
    _dismissing = dismiss;
    setPhase(Phase::settling);
    _settle->forward(0);
}

void PullToRefresh::paintEvent(QPaintEvent*)
{
    if (_phase == Phase::idle)
        return;
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = -diameter - shadowRoom + (displacement + diameter + shadowRoom) * std::min(_pull, maxPull);
    const double scale = _dismissing ? 1 - _settle->value() : 1;
    if (scale <= 0)
        return;
    const QPointF centre(width() / 2.0, top + diameter / 2.0);
    painter.translate(centre);
    painter.scale(scale, scale);
    const QRectF disc(-diameter / 2.0, -diameter / 2.0, diameter, diameter);
    paintSoftShadow(painter, disc, diameter / 2.0, withOpacity(scheme.shadow, 0.25), 4, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.*_background);
    painter.drawEllipse(disc);

    const QRectF ring = disc.adjusted(10, 10, -10, -10);
    if (_phase == Phase::refreshing || (_phase == Phase::settling && _dismissing)) {
        paintCircularProgress(painter, ring, scheme.*_indicator, stroke, _spinner->phase());
        return;
    }
    // Pulling: an arc with an arrowhead that grows with the pull, faint until letting go refreshes.
    const double progress = std::min(_pull, 1.0);
    QColor color = scheme.*_indicator;
    if (_pull < 1)
        color = withOpacity(color, 0.3);
    const double start = 90 - 360 * 0.25 * progress; // degrees, counter-clockwise from three o'clock
    const double sweep = -360 * 0.8 * progress;
    QPen pen(color, stroke, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(ring, int(start * 16), int(sweep * 16));
    // The head at the arc's far end, pointing along it.
    const double end = (start + sweep) * std::numbers::pi / 180;
    const double radius = ring.width() / 2;
    const QPointF tip(radius * std::cos(end), -radius * std::sin(end));
    const QPointF along(std::sin(end), std::cos(end)); // clockwise tangent
    const QPointF out(std::cos(end), -std::sin(end));
    const double head = (stroke * 2) * progress;
    QPainterPath arrow;
    arrow.moveTo(tip + out * head);
    arrow.lineTo(tip - out * head);
    arrow.lineTo(tip + along * head * 1.2);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(arrow);
}

PullToRefresh* attachPullToRefresh(QAbstractScrollArea* area, std::function<QCoro::Task<>()> refresh)
{
    return new PullToRefresh(area, std::move(refresh));
}

} // namespace karvo

#include "moc_pull_to_refresh.cpp"
