#include "ui/shell/status_manager.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include "ui/theme/fixed_colors.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/accessible_names.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/transitions.h"

namespace karvo {

namespace {
constexpr int maxCardWidth = 500;
// The share of the card's width a release must have dragged it to slide it away, and the
// speed (px/s) that slides it away (or back) whatever the distance.
constexpr double dismissThreshold = 0.4;
constexpr double minFlingVelocity = 700;
// A pointer that rested this long before the release was not flung.
constexpr qint64 flingRestMs = 40;
// Around the card: room for its shadow.
constexpr QMargins shadeRoom { metrics::space12, 8, metrics::space12, 16 };

double signOf(double v)
{
    return v < 0 ? -1.0 : 1.0;
}
} // namespace

StatusManager::StatusManager(StatusQueue& queue, QWidget* window)
    : QWidget(window)
    , _queue(queue)
    , _window(window)
    , _entrance(new AnimationController(300, this))
    , _sizing(new AnimationController(100, this))
    , _movement(new AnimationController(200, this))
    , _folding(new AnimationController(300, this))
{
    setObjectName(QStringLiteral("statusManager"));
    // Above every dialog and sheet, including those that open after it.
    setProperty("messageLayer", true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("statusCard"));
    // Read out as it shows: it never takes the keyboard's focus.
    markAsNotification(_card);
    _card->setMinimumHeight(54);
    _card->installEventFilter(this);
    setOwnsDrag(_card);
    auto* row = new QHBoxLayout(_card);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    // One line, cut with an ellipsis when longer.
    _text = new ThemedLabel(
        QString(), fontRole(&TextTheme::labelLarge), colorRole(&ColorScheme::onSurfaceVariant), _card);
    _text->setTextFormat(Qt::PlainText);
    _text->setElided(true);
    _text->setMinimumWidth(0);
    _text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_text, 1);
    _action = new QPushButton(_card);
    _action->setProperty("variant", QStringLiteral("tonal"));
    _action->setProperty("compact", true);
    row->addWidget(_action);
    connect(_action, &QPushButton::clicked, this, [this] {
        for (const CommonMessage& message : _queue.shown()) {
            if (message.id != _shownId)
                continue;
            const auto action = message.actionState;
            _queue._cancelMessage(message.id);
            if (action && action->onPressed)
                action->onPressed();
            return;
        }
    });
    // Each message comes in as the fade-through does: unseen for the first 30 %, then fading in
    // while it grows from 92 %. Card and text alike; once in, drawn without the effect.
    connect(_entrance, &AnimationController::valueChanged, this, [this](double t) {
        if (!_effect) {
            _effect = new TransformEffect(this);
            setGraphicsEffect(_effect);
        }
        const FadeScaleValue in = fadeThroughIn(t);
        _effect->setOpacity(in.opacity);
        _effect->setScale(in.scale);
        if (_outgoing)
            static_cast<QGraphicsOpacityEffect*>(_outgoing->graphicsEffect())->setOpacity(fadeThroughOutOpacity(t));
    });
    connect(_entrance, &AnimationController::ended, this, [this](bool completed) {
        if (!completed)
            return;
        delete _outgoing.data();
        if (_effect) {
            setGraphicsEffect(nullptr);
            _effect = nullptr;
        }
    });
    connect(_sizing, &AnimationController::valueChanged, this, &StatusManager::place);
    connect(_movement, &AnimationController::valueChanged, this, &StatusManager::place);
    connect(_movement, &AnimationController::ended, this, &StatusManager::onMoveEnded);
    connect(_folding, &AnimationController::valueChanged, this, &StatusManager::place);
    connect(_folding, &AnimationController::ended, this, [this](bool completed) {
        if (completed)
            _queue._cancelMessage(_shownId);
    });
    connect(&_queue, &StatusQueue::shownChanged, this, &StatusManager::refresh);
    connect(&theme(), &Theme::changed, this, &StatusManager::restyle);
    window->installEventFilter(this);
    restyle();
    refresh();
}

StatusManager::~StatusManager()
{
    // The fading picture lies on the window, not on us.
    delete _outgoing.data();
}

StatusManager* StatusManager::of(const QWidget* context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<StatusManager*>(QString(), Qt::FindDirectChildrenOnly);
}

QString StatusManager::shownText() const
{
    return isVisible() || isVisibleTo(parentWidget()) ? _text->fullText() : QString();
}

void StatusManager::setTopOffset(int offset)
{
    _topOffset = offset;
    place();
}

void StatusManager::restyle()
{
    update();
}

void StatusManager::refresh()
{
    const QList<CommonMessage>& shown = _queue.shown();
    if (shown.isEmpty()) {
        // Nothing is drawn any more; the box still shrinks, so a message posted right after
        // grows from where it stands. A card that was in full view is kept as a picture for the
        // moment: the next message, when one follows at once, fades it out.
        delete _outgoing.data();
        if (isVisible() && _movement->value() == 0 && _folding->value() == 0) {
            _leaving = grab();
            _leavingGeometry = geometry();
            QTimer::singleShot(0, this, [this] { _leaving = QPixmap(); });
        }
        _shownId.clear();
        _dragUnderway = false;
        place();
        hide();
        return;
    }
    const CommonMessage& message = shown.first();
    if (message.id == _shownId && isVisible())
        return;
    _shownId = message.id;
    _text->setFullText(message.text);
    announce(_card, message.text);
    const bool hasAction = message.actionState && message.actionState->onPressed;
    _action->setText(hasAction ? message.actionState->label : QString());
    _action->setVisible(hasAction);
    if (!_leaving.isNull() && _window) {
        auto* outgoing = new QLabel(_window);
        outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
        outgoing->setPixmap(_leaving);
        outgoing->setGeometry(_leavingGeometry);
        outgoing->setGraphicsEffect(new QGraphicsOpacityEffect(outgoing));
        outgoing->show();
        _outgoing = outgoing;
        _leaving = QPixmap();
    }
    // A new card: in place, unfolded, not held.
    _dragUnderway = false;
    _dragExtent = 0;
    _lastAt.reset();
    _movement->setValue(0);
    _folding->setValue(0);
    show();
    raise();
    place();
    _entrance->forward(0.0);
    if (_outgoing)
        _outgoing->stackUnder(this);
}

QSizeF StatusManager::boxTarget() const
{
    if (_shownId.isEmpty())
        return { 0, 0 };
    const double fold = 1.0 - interval(_folding->value(), 0.4, 1.0, Curves::ease);
    return { double(_card->width()), _card->height() * fold };
}

QSizeF StatusManager::boxSize() const
{
    const double t = _sizing->value();
    return { lerp(_sizeFrom.width(), _sizeTo.width(), t), lerp(_sizeFrom.height(), _sizeTo.height(), t) };
}

double StatusManager::slide() const
{
    return _movement->value() * _card->width() * signOf(_dragExtent);
}

QRectF StatusManager::boxRect() const
{
    if (!_window)
        return {};
    const QSizeF size = boxSize();
    const double width = _window->width();
    const double x = layoutDirection() == Qt::RightToLeft ? metrics::space12 : width - metrics::space12 - size.width();
    return { QPointF(x, _topOffset + 8.0), size };
}

QRectF StatusManager::cardRect() const
{
    const QRectF box = boxRect();
    const QSizeF card = _card->size();
    return QRectF(QPointF(box.center().x() - card.width() / 2 + slide(), box.center().y() - card.height() / 2), card);
}

void StatusManager::place()
{
    if (!_window)
        return;
    const int width = std::min(_window->width() - 2 * metrics::space12, maxCardWidth);
    _card->setFixedWidth(std::max(width, 0));
    _card->adjustSize();
    // The box follows every change of the card's size from where it stands.
    const QSizeF target = boxTarget();
    if (target != _sizeTo) {
        _sizeFrom = boxSize();
        _sizeTo = target;
        _sizing->forward(0.0);
    }
    // The box clips the card it does not yet hold; once it holds it, the shadow shows too. The
    // slide is not clipped: the layer goes along with the card.
    const QRectF box = boxRect();
    const QRectF card = cardRect();
    const bool holds = box.width() >= card.width() - 0.5 && box.height() >= card.height() - 0.5;
    QRect area = box.toAlignedRect();
    if (holds)
        area = card.toAlignedRect().marginsAdded(shadeRoom);
    else
        area.translate(qRound(slide()), 0);
    setGeometry(area);
    _card->move((card.topLeft() - QPointF(area.topLeft())).toPoint());
    update();
}

void StatusManager::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(_card->geometry());
    for (int i = 6; i > 0; --i) {
        QPainterPath shade;
        shade.addRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), 14 + i, 14 + i);
        painter.fillPath(shade, shadowOf(tints::snackShadow));
    }
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    painter.fillPath(path, theme().colorScheme().surfaceContainerHigh);
}

void StatusManager::onDragStart()
{
    _dragUnderway = true;
    _lastAt.reset();
    _velocity = 0;
    if (_movement->isAnimating()) {
        // Caught on its way out or back: it goes on from where it is.
        _dragExtent = _movement->value() * _card->width() * signOf(_dragExtent);
        _movement->stop();
    } else {
        _dragExtent = 0;
        _movement->setValue(0);
    }
}

void StatusManager::onDragUpdate(QPointF global, qint64 timestamp)
{
    if (_lastAt) {
        const double dx = global.x() - _lastAt->x();
        const qint64 dt = timestamp - _lastTime;
        _velocity = dt > 0 ? dx * 1000.0 / double(dt) : _velocity;
        _dragExtent += dx;
        _movement->setValue(std::min(1.0, std::abs(_dragExtent) / std::max(1, _card->width())));
    }
    _lastAt = global;
    _lastTime = timestamp;
}

void StatusManager::onDragEnd(qint64 timestamp)
{
    _dragUnderway = false;
    if (_movement->value() >= 1.0) {
        _folding->forward(0.0);
        return;
    }
    const double velocity = timestamp - _lastTime > flingRestMs ? 0.0 : _velocity;
    if (_dragExtent != 0 && std::abs(velocity) >= minFlingVelocity) {
        // A fling carries the card its way, out when it goes on outwards, back otherwise.
        if (signOf(velocity) == signOf(_dragExtent))
            _movement->forward();
        else
            _movement->reverse();
        return;
    }
    if (_movement->value() > dismissThreshold)
        _movement->forward();
    else if (_movement->value() > 0)
        _movement->reverse();
}

void StatusManager::onMoveEnded(bool completed)
{
    if (completed && !_dragUnderway && _movement->value() >= 1.0)
        _folding->forward(0.0);
}

bool StatusManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize) {
        place();
        return false;
    }
    if (watched == _window && event->type() == QEvent::ChildAdded && isVisible())
        raise();
    if (watched != _card)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Once folding, the card no longer answers.
        if (!_folding->isAnimating() && _folding->value() == 0) {
            onDragStart();
            auto* mouse = static_cast<QMouseEvent*>(event);
            onDragUpdate(mouse->globalPosition(), qint64(mouse->timestamp()));
        }
        return true;
    case QEvent::MouseMove:
        if (_dragUnderway) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            onDragUpdate(mouse->globalPosition(), qint64(mouse->timestamp()));
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (_dragUnderway)
            onDragEnd(qint64(static_cast<QMouseEvent*>(event)->timestamp()));
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace karvo

#include "moc_status_manager.cpp"
