#include "ui/widgets/popup.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "platform/utils.h"
#include "ui/navigation/overlay.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/material_texts.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/popup_position.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/transitions.h"

namespace karvo {

namespace {

// The transparent route of a popup: no scrim, a click outside closes it. The popup grows
// from its top-right corner with a slight overshoot.
class PopupRoute : public ModalRoute
{
public:
    PopupRoute(QWidget* window, QWidget* content, std::function<QPointF()> anchor)
        : ModalRoute(window, content, options())
        , _anchor(std::move(anchor))
        , _animation(new AnimationController(250, this))
        , _effect(new TransformEffect(content))
    {
        // Each opening is its own route.
        setObjectName(id());
        _effect->setOrigin(QPointF(1, 0));
        content->setGraphicsEffect(_effect);
        connect(_animation, &AnimationController::valueChanged, this, [this] { layoutContent(); });
        connect(this, &RouteFrame::popped, this, [this] { _animation->reverse(); });
    }

    void start()
    {
        open();
        _animation->forward();
        layoutContent();
    }

    AnimationController* animation() const { return _animation; }
    void relayout() { layoutContent(); }

protected:
    static Options options()
    {
        Options o;
        o.dismissible = true;
        o.blur = false;
        o.barrier = Qt::transparent;
        o.enterMs = int(250 * AnimationController::timeDilation());
        o.exitMs = int(250 * AnimationController::timeDilation());
        return o;
    }

    void layoutContent() override
    {
        QWidget* c = content();
        if (!_anchor || !_animation)
            return;
        const QSize own = c->sizeHint().expandedTo(c->minimumSizeHint());
        const QPointF topLeft = overflowAwarePosition(popupCornerFor(_anchor()), own, size());
        c->setGeometry(QRect(topLeft.toPoint(), own));
        const double v = popupRouteValue(_animation->value());
        _effect->setOpacity(v);
        _effect->setScale(v);
        _effect->setFractionalOffset(QPointF(0, -0.02 * (1 - v)));
        if (_animation->value() >= 1 && !_animation->isAnimating())
            _effect->setScale(1);
        // The shadow beneath follows the menu.
        update();
    }

    void paintEvent(QPaintEvent* event) override
    {
        ModalRoute::paintEvent(event);
        // The menu is a raised card: its shadow lies on the page, grown and faded with the menu
        // (from its top-right corner).
        const QRectF menu = QRectF(content()->geometry());
        const double scale = _effect->scale();
        const QSizeF size = menu.size() * scale;
        const QRectF shown(
            QPointF(menu.right() - size.width(), menu.top() + _effect->fractionalOffset().y() * menu.height()), size);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(_effect->opacity());
        paintSoftShadow(painter, shown, 14 * scale, withOpacity(theme().colorScheme().shadow, 0.3), 16, 6);
    }

private:
    std::function<QPointF()> _anchor;
    AnimationController* _animation = nullptr;
    TransformEffect* _effect;
};

// One entry row: a flat button with an optional icon and the label.
class PopupMenuItemButton : public QAbstractButton
{
public:
    PopupMenuItemButton(
        const PopupMenuItemData& data, bool enabled, const CommonPopupMenu::Layout& layout, QWidget* parent)
        : QAbstractButton(parent)
        , _data(data)
        , _layout(layout)
    {
        setEnabled(enabled);
        setText(data.label);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(labelFont());
        int width = _layout.itemPadding + metrics.horizontalAdvance(text()) + 64;
        if (_data.icon)
            width += 19 + 16;
        const int height = _layout.itemPadding * 2 + std::max(metrics.height(), 19);
        return { std::max(width, _layout.minWidth), height };
    }

protected:
    QFont labelFont() const
    {
        QFont font = theme().textTheme().bodyMedium;
        font.setPixelSize(_layout.fontSize);
        return font;
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = theme().colorScheme();
        const QColor foreground = isEnabled() ? scheme.onSurface : ColorExtension::opacity30(scheme.onSurface);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset, so the highlight never crosses the card's rounded corners.
        paintStateLayer(painter, QRectF(rect()).adjusted(4, 2, -4, -2), 8, scheme.onSurface, widgetState(this));
        int x = _layout.itemPadding;
        if (_data.icon) {
            paintIcon(painter, QRectF(x, (height() - 19) / 2.0, 19, 19), *_data.icon, foreground);
            x += 19 + 16;
        }
        painter.setFont(labelFont());
        painter.setPen(foreground);
        const QRect textRect(x, 0, width() - x - 16, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    PopupMenuItemData _data;
    CommonPopupMenu::Layout _layout;
};

// A hairline between entries.
class MenuDivider : public QWidget
{
public:
    explicit MenuDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ColorExtension::opacity50(theme().colorScheme().outlineVariant));
    }
};

// The entries, and an opened sub-menu that slides in over them; nests for deeper menus.
class PopupMenuItems : public QWidget
{
public:
    PopupMenuItems(QList<PopupMenuItemData> items, CommonPopupMenu::Layout layout, QWidget* parent)
        : QWidget(parent)
        , _layout(layout)
    {
        AnimatedCrossSlide::Options options;
        options.durationMs = 250;
        options.firstCurve = Curves::linear;
        options.secondCurve = Curves::easeOut;
        options.sizeCurve = Curves::linear;
        options.alignment = Qt::AlignTop | Qt::AlignHCenter;
        options.excludeBottomFocus = true;
        _slide = new AnimatedCrossSlide(buildItems(items), new QWidget, CrossSlideState::showFirst, options, this);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSizeConstraint(QLayout::SetFixedSize);
        box->addWidget(_slide);
    }

    AnimatedCrossSlide* slide() const { return _slide; }

private:
    QWidget* buildItems(const QList<PopupMenuItemData>& items)
    {
        auto* column = new QWidget;
        auto* box = new QVBoxLayout(column);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        for (qsizetype i = 0; i < items.size(); ++i) {
            const PopupMenuItemData& item = items[i];
            const bool hasSub = !item.subItems.isEmpty();
            auto* button = new PopupMenuItemButton(item, hasSub || item.onPressed != nullptr, _layout, column);
            QObject::connect(button, &QAbstractButton::clicked, button, [this, button, item, hasSub] {
                if (hasSub) {
                    openSubMenu(item.subItems, item.label);
                    return;
                }
                // The popup is already closing when the action runs.
                popRoute(button);
                if (item.onPressed)
                    item.onPressed();
            });
            box->addWidget(button);
            if (i + 1 < items.size())
                box->addWidget(new MenuDivider(column));
        }
        return column;
    }

    void openSubMenu(const QList<PopupMenuItemData>& items, const QString& title)
    {
        const ColorScheme& scheme = theme().colorScheme();
        auto* sub = new QWidget;
        auto* box = new QVBoxLayout(sub);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* header = new QWidget(sub);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(8, 6, 0, 2);
        row->setSpacing(4);
        const QColor muted = ColorExtension::opacity80(scheme.onSurfaceVariant);
        auto* back = new QToolButton(header);
        back->setAutoRaise(true);
        back->setIcon(makeIcon(Icons::arrowBack, muted, 18));
        back->setIconSize(QSize(18, 18));
        back->setFixedSize(34, 34);
        back->setToolTip(title);
        back->setAccessibleName(MaterialTexts::back());
        back->setCursor(Qt::PointingHandCursor);
        QObject::connect(back, &QToolButton::clicked, this, [this] { _slide->setState(CrossSlideState::showFirst); });
        row->addWidget(back);
        if (!title.isEmpty()) {
            auto* label = new QLabel(title, header);
            label->setFont(theme().textTheme().bodySmall);
            setTextColor(label, muted);
            row->addWidget(label, 1);
        }
        box->addWidget(header);
        box->addWidget(new PopupMenuItems(items, _layout, sub));
        _slide->setSecond(sub);
        _slide->setState(CrossSlideState::showSecond);
        back->setFocus();
    }

    CommonPopupMenu::Layout _layout;
    AnimatedCrossSlide* _slide;
};

} // namespace

// ---- CommonPopupBox -------------------------------------------------------------------------

CommonPopupBox::CommonPopupBox(TargetBuilder targetBuilder, PopupBuilder popup, QWidget* parent)
    : QWidget(parent)
    , _targetBuilder(std::move(targetBuilder))
    , _popup(std::move(popup))
{
    _target = _targetBuilder([this](QPointF offset) { runDetached(open(offset), QStringLiteral("popup")); });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_target);
    _target->installEventFilter(this);
}

QWidget* CommonPopupBox::popup() const
{
    auto* route = qobject_cast<ModalRoute*>(_route.data());
    return route && _isOpen ? route->content() : nullptr;
}

QPointF CommonPopupBox::anchor() const
{
    const QWidget* window = this->window();
    return QPointF(_target->mapTo(window, QPoint(0, 0))) + _openOffset;
}

QCoro::Task<> CommonPopupBox::open(QPointF offset)
{
    if (_isOpen)
        co_return;
    QWidget* window = overlayWindow(this);
    if (!window || !_popup)
        co_return;
    _openOffset = offset;
    _isOpen = true;
    Q_EMIT openChanged(true);
    auto alive = guard(this);
    auto* route = new PopupRoute(window, _popup(), [alive] { return alive ? alive->anchor() : QPointF(); });
    _route = route;
    // The menu is called after the control that opens it.
    for (const QWidget* opener : findChildren<QWidget*>()) {
        if (!opener->accessibleName().isEmpty()) {
            route->setAccessibleName(opener->accessibleName());
            break;
        }
    }
    // A popup whose box goes away goes with it.
    connect(this, &QObject::destroyed, route, [route] { route->pop(); });
    route->start();
    co_await route->result();
    if (!alive)
        co_return;
    _isOpen = false;
    Q_EMIT openChanged(false);
}

// ---- CommonPopupMenu ------------------------------------------------------------------------

CommonPopupMenu::CommonPopupMenu(QList<PopupMenuItemData> items, QWidget* parent, Layout layout)
    : QWidget(parent)
{
    auto* items_ = new PopupMenuItems(std::move(items), layout, this);
    _slide = items_->slide();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->addWidget(items_);
}

void CommonPopupMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, theme().colorScheme().surfaceContainer);
}

bool CommonPopupBox::eventFilter(QObject* watched, QEvent* event)
{
    // Every layout of the target moves the open popup with it.
    if (watched == _target && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (auto* route = dynamic_cast<PopupRoute*>(_route.data()))
            route->relayout();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace karvo

#include "moc_popup.cpp"
