#include "ui/views/kit/animated_height_box.h"

#include <cmath>

#include <QEvent>
#include <QResizeEvent>

#include "ui/widgets/animation_controller.h"

namespace karvo {

AnimatedHeightBox::AnimatedHeightBox(QWidget* child, int durationMs, const Cubic& curve, bool open, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _animation(new AnimationController(durationMs, this))
    , _curve(curve)
    , _open(open)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _child->setParent(this);
    _child->move(0, 0);
    connect(_animation, &AnimationController::valueChanged, this,
        [this](double value) { setCurrent(_from + (_to - _from) * _curve.transform(value)); });
    // Shut, the child is hidden too, so the keyboard does not reach into it.
    connect(_animation, &AnimationController::ended, this, [this] {
        if (!_open && _child)
            _child->hide();
    });
    _child->setVisible(open);
    _to = open ? childHeight(_child->sizeHint().width()) : 0;
    setCurrent(_to);
}

int AnimatedHeightBox::childHeight(int width) const
{
    if (!_child)
        return 0;
    if (_child->hasHeightForWidth() && width > 0)
        return _child->heightForWidth(width);
    return _child->sizeHint().height();
}

void AnimatedHeightBox::setOpen(bool open)
{
    if (open == _open)
        return;
    _open = open;
    if (open && _child)
        _child->show();
    retarget();
    if (!open && !_animation->isAnimating() && _child)
        _child->hide();
}

void AnimatedHeightBox::retarget()
{
    const int target = _open ? childHeight(width() > 0 ? width() : _child->sizeHint().width()) : 0;
    if (target == _to)
        return;
    _to = target;
    // Never shown yet: nothing to animate from.
    if (!isVisible()) {
        _animation->stop();
        setCurrent(target);
        return;
    }
    _from = _height;
    _animation->forward(0.0);
}

void AnimatedHeightBox::setCurrent(double height)
{
    _height = height;
    updateGeometry();
    Q_EMIT heightChanged(int(std::lround(height)));
}

QSize AnimatedHeightBox::sizeHint() const
{
    return { _child ? _child->sizeHint().width() : 0, int(std::lround(_height)) };
}

QSize AnimatedHeightBox::minimumSizeHint() const
{
    return { _child ? _child->minimumSizeHint().width() : 0, int(std::lround(_height)) };
}

bool AnimatedHeightBox::event(QEvent* event)
{
    // The child asked for another size (its text changed): follow it.
    if (event->type() == QEvent::LayoutRequest)
        retarget();
    return QWidget::event(event);
}

void AnimatedHeightBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!_child)
        return;
    _child->setGeometry(0, 0, width(), std::max(childHeight(width()), 0));
    if (event->size().width() != event->oldSize().width())
        retarget();
}

} // namespace karvo

#include "moc_animated_height_box.cpp"
