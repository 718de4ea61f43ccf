#include "ui/widgets/transitions.h"

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"

namespace karvo {

// ---- TransformEffect ------------------------------------------------------------------------

TransformEffect::TransformEffect(QObject* parent)
    : QGraphicsEffect(parent)
{ }

void TransformEffect::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity != _opacity) {
        _opacity = opacity;
        update();
    }
}

void TransformEffect::setScale(double scale)
{
    scale = std::max(0.0, scale);
    if (scale != _scale) {
        _scale = scale;
        updateBoundingRect();
        update();
    }
}

void TransformEffect::setTurns(double turns)
{
    if (turns != _turns) {
        _turns = turns;
        updateBoundingRect();
        update();
    }
}

void TransformEffect::setFractionalOffset(QPointF offset)
{
    if (offset != _offset) {
        _offset = offset;
        updateBoundingRect();
        update();
    }
}

void TransformEffect::setOrigin(QPointF origin)
{
    _origin = origin;
    update();
}

QRectF TransformEffect::boundingRectFor(const QRectF& rect) const
{
    // Room for an overshooting scale or a turn; the widget's parent clips the rest.
    const double grow = std::max(_scale, 1.0) * (std::fmod(_turns, 1.0) != 0 ? std::numbers::sqrt2 : 1.0);
    const double dx = rect.width() * (grow - 1) / 2 + std::abs(_offset.x()) * rect.width();
    const double dy = rect.height() * (grow - 1) / 2 + std::abs(_offset.y()) * rect.height();
    return rect.adjusted(-dx, -dy, dx, dy);
}

void TransformEffect::draw(QPainter* painter)
{
    const bool identity = _opacity == 1 && _scale == 1 && std::fmod(_turns, 1.0) == 0 && _offset.isNull();
    if (identity) {
        drawSource(painter);
        return;
    }
    if (_opacity <= 0 || _scale <= 0)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF pivot(source.left() + source.width() * _origin.x(), source.top() + source.height() * _origin.y());
    painter->save();
    painter->setOpacity(painter->opacity() * _opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform transform = painter->worldTransform();
    transform.translate(_offset.x() * source.width(), _offset.y() * source.height());
    transform.translate(pivot.x(), pivot.y());
    transform.rotate(_turns * 360.0);
    transform.scale(_scale, _scale);
    transform.translate(-pivot.x(), -pivot.y());
    painter->setWorldTransform(transform);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

namespace {

TransformEffect* effectOf(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (auto* effect = qobject_cast<TransformEffect*>(widget->graphicsEffect()))
        return effect;
    auto* effect = new TransformEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void dropEffect(QWidget* widget)
{
    if (widget && qobject_cast<TransformEffect*>(widget->graphicsEffect()))
        widget->setGraphicsEffect(nullptr);
}

QRect aligned(QSize size, const QRect& area, Qt::Alignment alignment)
{
    int x = area.left();
    int y = area.top();
    if (alignment & Qt::AlignHCenter)
        x += (area.width() - size.width()) / 2;
    else if (alignment & Qt::AlignRight)
        x += area.width() - size.width();
    if (alignment & Qt::AlignVCenter)
        y += (area.height() - size.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        y += area.height() - size.height();
    return QRect(QPoint(x, y), size);
}

// A child takes its own size inside the box, or the box's extent where it expands.
QSize fittedSize(const QWidget* child, QSize box)
{
    const QSize hint = child->sizeHint().expandedTo(child->minimumSizeHint());
    const QSizePolicy policy = child->sizePolicy();
    int width = policy.expandingDirections() & Qt::Horizontal ? box.width() : std::min(hint.width(), box.width());
    int height = policy.expandingDirections() & Qt::Vertical ? box.height() : std::min(hint.height(), box.height());
    if (child->hasHeightForWidth() && !(policy.expandingDirections() & Qt::Vertical))
        height = std::min(child->heightForWidth(width), box.height());
    return { std::max(0, width), std::max(0, height) };
}

} // namespace

// ---- AnimatedSwitcher -----------------------------------------------------------------------

AnimatedSwitcher::AnimatedSwitcher(Kind kind, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , _kind(kind)
    , _alignment(alignment)
    , _animation(new AnimationController(300, this))
{
    connect(_animation, &AnimationController::valueChanged, this, &AnimatedSwitcher::applyFrame);
    connect(_animation, &AnimationController::ended, this, [this](bool completed) {
        if (completed)
            finishSwitch();
    });
}

void AnimatedSwitcher::setChild(QWidget* child, const QString& key)
{
    if (child == _child)
        return;
    if (_child && key == _key) {
        // Same key: the same state of the child, redrawn without a transition.
        delete _child;
        _child = child;
        if (child) {
            child->setParent(this);
            place(child);
            child->show();
        }
        updateGeometry();
        return;
    }
    if (_outgoing)
        delete _outgoing;
    _outgoing = _child;
    if (_outgoing) {
        _outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
        _outgoing->setFocusPolicy(Qt::NoFocus);
    }
    _child = child;
    _key = key;
    if (child) {
        child->setParent(this);
        place(child);
        child->show();
        child->raise();
    }
    updateGeometry();
    if (!_outgoing) {
        // Nothing to switch from: the first child simply shows.
        return;
    }
    _animation->forward(0.0);
    if (_animation->isAnimating())
        applyFrame();
}

void AnimatedSwitcher::applyFrame()
{
    const double t = _animation->value();
    auto style = [](QWidget* widget, FadeRotationScaleValue v) {
        if (TransformEffect* effect = effectOf(widget)) {
            effect->setOpacity(v.opacity);
            effect->setScale(v.scale);
            effect->setTurns(v.turns);
        }
    };
    switch (_kind) {
    case Kind::fadeThrough: {
        const FadeScaleValue in = fadeThroughIn(t);
        style(_child, { in.opacity, in.scale, 0 });
        style(_outgoing, { fadeThroughOutOpacity(t), 1, 0 });
        break;
    }
    case Kind::fadeRotationScale:
        style(_child, fadeRotationScale(Curves::backOut.transform(t)));
        style(_outgoing, fadeRotationScale(Curves::backIn.transform(1 - t)));
        break;
    case Kind::fadeScale: {
        const FadeScaleValue in = fadeScale(Curves::backIn.transform(t));
        const FadeScaleValue out = fadeScale(Curves::backOut.transform(1 - t));
        style(_child, { in.opacity, in.scale, 0 });
        style(_outgoing, { out.opacity, out.scale, 0 });
        break;
    }
    }
}

void AnimatedSwitcher::finishSwitch()
{
    delete _outgoing;
    dropEffect(_child);
    updateGeometry();
}

void AnimatedSwitcher::place(QWidget* child)
{
    child->setGeometry(aligned(fittedSize(child, size()), rect(), _alignment));
}

void AnimatedSwitcher::resizeEvent(QResizeEvent*)
{
    if (_child)
        place(_child);
    if (_outgoing)
        place(_outgoing);
}

QSize AnimatedSwitcher::sizeHint() const
{
    QSize hint;
    for (const QWidget* child : { _child.data(), _outgoing.data() }) {
        if (child)
            hint = hint.expandedTo(child->sizeHint());
    }
    return hint;
}

QSize AnimatedSwitcher::minimumSizeHint() const
{
    return _child ? _child->minimumSizeHint() : QSize(0, 0);
}

// ---- FadeScaleEnterBox ----------------------------------------------------------------------

FadeScaleEnterBox::FadeScaleEnterBox(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _animation(new AnimationController(300, this))
{
    child->setParent(this);
    auto* effect = new TransformEffect(child);
    child->setGraphicsEffect(effect);
    const auto apply = [child, effect](double t) {
        const FadeScaleValue v = fadeScaleEnter(Curves::easeInOut.transform(t));
        effect->setOpacity(v.opacity);
        effect->setScale(v.scale);
        if (t >= 1.0)
            child->setGraphicsEffect(nullptr);
    };
    connect(_animation, &AnimationController::valueChanged, this, apply);
    apply(0);
    setMinimumSize(child->sizeHint());
    child->resize(child->sizeHint());
    // Plays once per creation; rebuilding the content never replays it.
    _animation->forward();
}

// ---- AnimatedCrossSlide ---------------------------------------------------------------------

AnimatedCrossSlide::AnimatedCrossSlide(
    QWidget* first, QWidget* second, CrossSlideState state, Options options, QWidget* parent)
    : QWidget(parent)
    , _first(first)
    , _second(second)
    , _state(state)
    , _options(options)
    , _animation(new AnimationController(options.durationMs, this))
{
    for (QWidget* child : { first, second }) {
        if (child)
            child->setParent(this);
    }
    if (state == CrossSlideState::showSecond)
        _animation->setValue(1.0);
    connect(_animation, &AnimationController::valueChanged, this, &AnimatedCrossSlide::applyFrame);
    connect(_animation, &AnimationController::statusChanged, this, &AnimatedCrossSlide::applyFrame);
    connect(_animation, &AnimationController::ended, this, &AnimatedCrossSlide::applyFrame);
    _fromSize = sizeHint();
    applyFrame();
}

QSize AnimatedCrossSlide::childSize(QWidget* child) const
{
    if (!child)
        return { 0, 0 };
    return child->sizeHint().expandedTo(child->minimumSizeHint());
}

void AnimatedCrossSlide::setState(CrossSlideState state)
{
    if (state == _state)
        return;
    _fromSize = size();
    _state = state;
    if (state == CrossSlideState::showSecond)
        _animation->forward();
    else
        _animation->reverse();
    applyFrame();
}

void AnimatedCrossSlide::setSecond(QWidget* second)
{
    if (second == _second)
        return;
    if (_second)
        _second->deleteLater();
    _second = second;
    if (second)
        second->setParent(this);
    resizeEvent(nullptr);
    applyFrame();
    updateGeometry();
}

QSize AnimatedCrossSlide::sizeHint() const
{
    const QSize target = childSize(_state == CrossSlideState::showSecond ? _second : _first);
    if (!_animation->isAnimating())
        return target;
    // The size follows the child being shown over the same time.
    const double forwardShare = _state == CrossSlideState::showSecond ? _animation->value() : 1 - _animation->value();
    const double t = _options.sizeCurve.transform(std::clamp(forwardShare, 0.0, 1.0));
    return QSize(int(std::round(lerp(_fromSize.width(), target.width(), t))),
        int(std::round(lerp(_fromSize.height(), target.height(), t))));
}

void AnimatedCrossSlide::resizeEvent(QResizeEvent*)
{
    for (QWidget* child : { _first.data(), _second.data() }) {
        if (!child)
            continue;
        const QSize own = childSize(child);
        child->setGeometry(aligned(QSize(std::max(own.width(), width()), own.height()), rect(), _options.alignment));
    }
}

void AnimatedCrossSlide::applyFrame()
{
    const double v = _animation->value();
    const double firstShown = 1.0 - _options.firstCurve.transform(v);
    const double secondShown = _options.secondCurve.transform(v);
    const AnimationController::Status status = _animation->status();
    const bool secondOnTop
        = status == AnimationController::Status::forward || status == AnimationController::Status::completed;
    QWidget* top = secondOnTop ? _second : _first;
    QWidget* bottom = secondOnTop ? _first : _second;
    const bool moving = _animation->isAnimating();
    if (top) {
        top->raise();
        top->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        top->setVisible(true);
    }
    if (bottom) {
        bottom->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        if (_options.excludeBottomFocus && bottom->isAncestorOf(QApplication::focusWidget()))
            setFocus();
        // The hidden side is off screen once still, so it takes neither focus nor tab stops.
        bottom->setVisible(moving);
    }
    const auto style = [moving](QWidget* widget, double shown, double fromX) {
        if (!widget)
            return;
        if (!moving) {
            dropEffect(widget);
            return;
        }
        TransformEffect* effect = effectOf(widget);
        effect->setOpacity(shown);
        effect->setFractionalOffset(QPointF(fromX * (1 - shown), 0));
    };
    style(_first, firstShown, -1);
    style(_second, secondShown, 1);
    updateGeometry();
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->activate();
    else
        resize(sizeHint());
}

// ---- EffectGestureDetector ------------------------------------------------------------------

EffectGestureDetector::EffectGestureDetector(
    QWidget* child, std::function<void()> onLongPress, QWidget* parent, std::function<void()> onTap)
    : QWidget(parent)
    , _child(child)
    , _onLongPress(std::move(onLongPress))
    , _onTap(std::move(onTap))
    , _pressTimer(new QTimer(this))
    , _animation(new AnimationController(200, this))
    , _effect(new TransformEffect(this))
{
    child->setParent(this);
    child->installEventFilter(this);
    setGraphicsEffect(_effect);
    _pressTimer->setSingleShot(true);
    _pressTimer->setInterval(longPressMs);
    connect(_pressTimer, &QTimer::timeout, this, [this] {
        scaleTo(0.95);
        if (_onLongPress)
            _onLongPress();
    });
    connect(_animation, &AnimationController::valueChanged, this,
        [this](double t) { _effect->setScale(lerp(_from, _to, Curves::easeOut.transform(t))); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

double EffectGestureDetector::scale() const
{
    return _effect->scale();
}

void EffectGestureDetector::scaleTo(double target)
{
    _from = _effect->scale();
    _to = target;
    _animation->forward(0.0);
}

bool EffectGestureDetector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _child) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                _pressed = true;
                _pressTimer->start();
            }
            break;
        case QEvent::MouseMove:
            if (_pressed && _pressTimer->isActive()) {
                // A drag is not a press.
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (!_child->rect().contains(mouse->position().toPoint()))
                    _pressTimer->stop();
            }
            break;
        case QEvent::MouseButtonRelease: {
            const bool shortClick = _pressed && _pressTimer->isActive()
                && _child->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
            _pressed = false;
            _pressTimer->stop();
            if (_to != 1.0)
                scaleTo(1.0);
            if (shortClick && _onTap)
                _onTap();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- CommonCircleLoading --------------------------------------------------------------------

CommonCircleLoading::CommonCircleLoading(QWidget* parent)
    : QWidget(parent)
    , _rotate(new AnimationController(3000, this))
    , _points(new AnimationController(1000, this))
{
    connect(_points, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_rotate, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

double CommonCircleLoading::pointCount() const
{
    return lerp(3.0, 9.0, Curves::easeInOut.transform(_points->value()));
}

void CommonCircleLoading::showEvent(QShowEvent*)
{
    // Keeps turning and pulsing while shown; no frames are spent while hidden.
    _rotate->repeat(false);
    _points->repeat(true);
}

void CommonCircleLoading::hideEvent(QHideEvent*)
{
    _rotate->stop();
    _points->stop();
}

void CommonCircleLoading::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.translate(box.center());
    painter.rotate(_rotate->value() * 360.0);
    painter.translate(-box.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme().colorScheme().primary);
    painter.drawPath(morphingStarPath(box, pointCount()));
}

QPainterPath morphingStarPath(const QRectF& rect, double points, double innerRatio)
{
    QPainterPath path;
    if (points < 2 || rect.isEmpty())
        return path;
    const QPointF centre = rect.center();
    const double outer = std::min(rect.width(), rect.height()) / 2;
    const double inner = outer * innerRatio;
    const double step = std::numbers::pi / points;
    const double start = -std::numbers::pi / 2;
    const double end = start + 2 * std::numbers::pi;
    std::vector<QPointF> vertices;
    const int count = int(std::ceil(points)) * 2;
    for (int i = 0; i < count; ++i) {
        // Past a whole turn the last point folds into the first: fractional counts morph.
        const double angle = std::min(start + i * step, end);
        const double radius = i % 2 == 0 ? outer : inner;
        vertices.emplace_back(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    // Points well rounded, valleys barely: each corner is cut by its share of the two edges
    // that meet there and joined by a curve through the corner.
    const size_t n = vertices.size();
    const auto cut = [&vertices, n](size_t i, bool towardsNext) {
        const QPointF corner = vertices[i];
        const QPointF other = vertices[towardsNext ? (i + 1) % n : (i + n - 1) % n];
        const double share = i % 2 == 0 ? 0.45 : 0.12;
        return corner + (other - corner) * share;
    };
    path.moveTo(cut(0, true));
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = k % n;
        path.lineTo(cut(i, false));
        path.quadTo(vertices[i], cut(i, true));
    }
    path.closeSubpath();
    return path;
}

// ---- CommonProxyDecorator ------------------------------------------------------------------

CommonProxyDecorator::CommonProxyDecorator(QPixmap picture, QWidget* parent)
    : QWidget(parent)
    , _picture(std::move(picture))
    , _rowSize(_picture.deviceIndependentSize().toSize())
    , _animation(new AnimationController(dragAnimationMs, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Room for the grown picture, which stays centred on the row.
    const QSize full = (QSizeF(_rowSize) * commonProxyDecoratorScale(1.0)).toSize();
    _margin = QPoint((full.width() - _rowSize.width() + 1) / 2, (full.height() - _rowSize.height() + 1) / 2);
    resize(_rowSize + QSize(2 * _margin.x(), 2 * _margin.y()));
    connect(_animation, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    _animation->forward();
}

double CommonProxyDecorator::scale() const
{
    return commonProxyDecoratorScale(_animation->value());
}

void CommonProxyDecorator::placeRow(QPoint topLeft)
{
    move(topLeft - _margin);
}

QPoint CommonProxyDecorator::rowTopLeft() const
{
    return pos() + _margin;
}

void CommonProxyDecorator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = QSizeF(_rowSize) * scale();
    const QPointF centre = QRectF(rect()).center();
    painter.drawPixmap(
        QRectF(centre - QPointF(size.width(), size.height()) / 2, size), _picture, QRectF(_picture.rect()));
}

} // namespace karvo

#include "moc_transitions.cpp"
