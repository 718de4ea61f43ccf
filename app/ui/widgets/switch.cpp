#include "ui/widgets/switch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"

namespace karvo {

namespace {
constexpr int sideRoom = 8;
constexpr int trackHeight = 32;
constexpr int paddedHeight = 48;
} // namespace

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
    , _animation(new Tween(150, easeOutCubic, this))
{
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // The track draws its own ring under the keyboard.
    setProperty("ownFocusIndicator", true);
    setCursor(Qt::PointingHandCursor);
    // The 52 × 32 track with 8 of room on either side, as the Material switch takes: a switch
    // at the end of a row keeps off the row's edge.
    setFixedSize(52 + 2 * sideRoom, trackHeight);
    connect(_animation, &Tween::valueChanged, this, [this](double position) {
        _position = position;
        update();
    });
}

void Switch::setTapTarget(TapTarget target)
{
    _tapTarget = target;
    watchAncestors();
}

QRect Switch::trackRect() const
{
    return QRect(sideRoom, (height() - trackHeight) / 2, 52, trackHeight);
}

void Switch::watchAncestors()
{
    for (const QPointer<QWidget>& watched : std::as_const(_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    _watched.clear();
    if (_tapTarget != TapTarget::padded || !isVisible())
        return;
    // A tap in the padding lands on whatever lies there (the row, a card's header) and, left
    // unhandled, passes up through the ancestors: each is watched for it.
    for (QWidget* ancestor = parentWidget(); ancestor && !ancestor->isWindow(); ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        _watched << ancestor;
    }
}

bool Switch::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::ParentChange)
        watchAncestors();
    return QAbstractButton::event(event);
}

bool Switch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QAbstractButton::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    if (mouse->button() != Qt::LeftButton || !isEnabled())
        return false;
    const int pad = (paddedHeight - trackHeight) / 2;
    const QRect target = trackRect().adjusted(-sideRoom, -pad, sideRoom, pad);
    const bool inside = target.contains(mapFrom(widget, mouse->position().toPoint()));
    if (type == QEvent::MouseButtonRelease) {
        const bool pressed = std::exchange(_paddedPress, false);
        if (pressed && inside)
            click();
        return pressed;
    }
    if (!inside)
        return false;
    _paddedPress = true;
    return true;
}

void Switch::checkStateSet()
{
    animate();
}

void Switch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    animate();
}

void Switch::animate()
{
    const double target = isChecked() ? 1 : 0;
    if (!isVisible()) {
        _position = target;
        update();
        return;
    }
    _animation->start(_position, target);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const bool on = isChecked();
    const bool enabled = isEnabled();
    const QRectF outline(trackRect());
    const QRectF track = outline.adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    QColor trackColor = on ? s.primary : s.surfaceContainerHighest;
    QColor thumbColor = on ? s.onPrimary : s.outline;
    if (!enabled) {
        trackColor = on ? withOpacity(s.onSurface, 0.12) : withOpacity(s.surfaceVariant, 0.12);
        thumbColor = on ? s.surface : withOpacity(s.onSurface, 0.38);
    }
    painter.setBrush(trackColor);
    painter.setPen(on ? Qt::NoPen : QPen(enabled ? s.outline : withOpacity(s.onSurface, 0.12), 2));
    painter.drawRoundedRect(track, radius, radius);

    // The thumb is 16 across off, 24 on, 28 while pressed.
    const double diameter = isDown() ? 28 : 16 + 8 * _position;
    const double left = track.left() + radius;
    const double right = track.right() - radius;
    const QPointF centre(left + (right - left) * _position, track.center().y());
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(s.secondary, 2));
        painter.drawRoundedRect(outline, radius + 1, radius + 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush((underMouse() && enabled) ? (on ? s.primaryContainer : s.onSurfaceVariant) : thumbColor);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

} // namespace karvo

#include "moc_switch.cpp"
