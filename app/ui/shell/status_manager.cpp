#include "ui/shell/status_manager.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "ui/theme/fixed_colors.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/transitions.h"

namespace karvo {

namespace {
constexpr int maxCardWidth = 500;
constexpr int swipeDistance = 80;
} // namespace

StatusManager::StatusManager(StatusQueue& queue, QWidget* window)
    : QWidget(window)
    , _queue(queue)
    , _window(window)
    , _entrance(new AnimationController(300, this))
{
    setObjectName(QStringLiteral("statusManager"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("statusCard"));
    _card->setMinimumHeight(54);
    _card->installEventFilter(this);
    setOwnsDrag(_card);
    auto* row = new QHBoxLayout(_card);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    _text = new QLabel(_card);
    _text->setTextFormat(Qt::PlainText);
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
    });
    connect(_entrance, &AnimationController::ended, this, [this](bool completed) {
        if (completed && _effect) {
            setGraphicsEffect(nullptr);
            _effect = nullptr;
        }
    });
    connect(&_queue, &StatusQueue::shownChanged, this, &StatusManager::refresh);
    connect(&theme(), &Theme::changed, this, &StatusManager::restyle);
    window->installEventFilter(this);
    restyle();
    refresh();
}

StatusManager* StatusManager::of(const QWidget* context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<StatusManager*>(QString(), Qt::FindDirectChildrenOnly);
}

QString StatusManager::shownText() const
{
    return isVisible() || isVisibleTo(parentWidget()) ? _text->text() : QString();
}

void StatusManager::setTopOffset(int offset)
{
    _topOffset = offset;
    place();
}

void StatusManager::restyle()
{
    const ColorScheme& scheme = theme().colorScheme();
    _text->setFont(theme().textTheme().labelLarge);
    setTextColor(_text, scheme.onSurfaceVariant);
    update();
}

void StatusManager::refresh()
{
    const QList<CommonMessage>& shown = _queue.shown();
    if (shown.isEmpty()) {
        _shownId.clear();
        hide();
        return;
    }
    const CommonMessage& message = shown.first();
    if (message.id == _shownId && isVisible())
        return;
    _shownId = message.id;
    _text->setText(message.text);
    _text->setToolTip(message.text);
    const bool hasAction = message.actionState && message.actionState->onPressed;
    _action->setText(hasAction ? message.actionState->label : QString());
    _action->setVisible(hasAction);
    _drag = 0;
    place();
    show();
    raise();
    _entrance->forward(0.0);
}

void StatusManager::place()
{
    if (!_window)
        return;
    const QRect area = _window->rect();
    const int width = std::min(area.width() - 2 * metrics::space12, maxCardWidth);
    _card->setFixedWidth(std::max(width, 0));
    _card->adjustSize();
    const int top = _topOffset + 8;
    const int x
        = layoutDirection() == Qt::RightToLeft ? metrics::space12 : area.width() - metrics::space12 - _card->width();
    // The whole strip is ours; the rest of the window stays clickable because we are only as
    // large as the card.
    setGeometry(QRect(x - metrics::space12, top - 8, _card->width() + 2 * metrics::space12, _card->height() + 24));
    _card->move(metrics::space12 + int(_drag), 8);
}

void StatusManager::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double swipeFade = 1 - std::min(1.0, std::abs(_drag) / (swipeDistance * 2.0));
    painter.setOpacity(swipeFade);
    const QRectF card = QRectF(_card->geometry());
    for (int i = 6; i > 0; --i) {
        QPainterPath shade;
        shade.addRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), 14 + i, 14 + i);
        painter.fillPath(shade, fixedColors::blackAt(theme().isDark() ? 20 : 8));
    }
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    painter.fillPath(path, theme().colorScheme().surfaceContainerHigh);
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
        _pressAt = static_cast<QMouseEvent*>(event)->globalPosition();
        return true;
    case QEvent::MouseMove:
        if (_pressAt) {
            _drag = static_cast<QMouseEvent*>(event)->globalPosition().x() - _pressAt->x();
            place();
            update();
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (_pressAt) {
            _pressAt.reset();
            if (std::abs(_drag) >= swipeDistance) {
                _drag = 0;
                _queue._cancelMessage(_shownId);
            } else {
                _drag = 0;
                place();
                update();
            }
        }
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace karvo

#include "moc_status_manager.cpp"
