#include "ui/widgets/list_item.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/switch.h"

namespace karvo {

QLabel* tileTitle(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextColor(label, colorRole(&ColorScheme::onSurface));
    auto restyle = [label] { label->setFont(textTheme().bodyLarge); };
    restyle();
    QObject::connect(&theme(), &Theme::changed, label, restyle);
    return label;
}

QLabel* tileSubtitle(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextColor(label, colorRole(&ColorScheme::onSurfaceVariant));
    auto restyle = [label] { label->setFont(textTheme().bodyMedium); };
    restyle();
    QObject::connect(&theme(), &Theme::changed, label, restyle);
    return label;
}

// ---- ListTile ------------------------------------------------------------------------------

ListTile::ListTile(QWidget* parent)
    : QWidget(parent)
    , _row(new QHBoxLayout(this))
    , _texts(new QVBoxLayout)
{
    _row->setSpacing(_gap);
    _texts->setSpacing(0);
    _texts->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    relayout();
}

void ListTile::relayout()
{
    while (_texts->count() > 0)
        delete _texts->takeAt(0);
    while (_row->count() > 0) {
        QLayoutItem* item = _row->takeAt(0);
        // The text column is a layout of its own, kept and put back below.
        if (item->layout() != _texts)
            delete item;
    }
    _row->setContentsMargins(_padding.left(), _padding.top() + _minVerticalPadding, _padding.right(),
        _padding.bottom() + _minVerticalPadding);
    _row->setSpacing(_gap);
    if (_leading)
        _row->addWidget(_leading, 0, Qt::AlignVCenter);
    if (_title)
        _texts->addWidget(_title);
    if (_subtitle)
        _texts->addWidget(_subtitle);
    if (!_texts->parent())
        _row->addLayout(_texts, 1);
    else
        _row->addItem(_texts);
    _row->setStretchFactor(_texts, 1);
    if (_trailing)
        _row->addWidget(_trailing, 0, Qt::AlignVCenter);
    updateGeometry();
    nameControls();
}

void ListTile::nameControls()
{
    const auto textOf = [](QWidget* widget) {
        const auto* label = qobject_cast<QLabel*>(widget);
        return label ? label->text() : QString();
    };
    const QString name = textOf(_title);
    const QString description = textOf(_subtitle);
    // Names a caller gave on purpose are kept: only those this row gave before are replaced.
    const auto apply = [&](QWidget* widget) {
        if (!widget)
            return;
        if (widget->accessibleName().isEmpty() || widget->accessibleName() == _givenName)
            widget->setAccessibleName(name);
        if (widget->accessibleDescription().isEmpty() || widget->accessibleDescription() == _givenDescription)
            widget->setAccessibleDescription(description);
    };
    apply(this);
    if (_trailing && _trailing->focusPolicy() != Qt::NoFocus)
        apply(_trailing);
    if (_leading && _leading->focusPolicy() != Qt::NoFocus)
        apply(_leading);
    _givenName = name;
    _givenDescription = description;
}

void ListTile::setLeading(QWidget* leading)
{
    if (_leading && _leading != leading)
        _leading->deleteLater();
    _leading = leading;
    relayout();
}

void ListTile::setTitle(QWidget* title)
{
    if (_title && _title != title)
        _title->deleteLater();
    _title = title;
    relayout();
}

void ListTile::setSubtitle(QWidget* subtitle)
{
    if (_subtitle && _subtitle != subtitle)
        _subtitle->deleteLater();
    _subtitle = subtitle;
    relayout();
}

void ListTile::setTrailing(QWidget* trailing)
{
    if (_trailing && _trailing != trailing)
        _trailing->deleteLater();
    _trailing = trailing;
    relayout();
}

void ListTile::setPadding(QMargins padding)
{
    _padding = padding;
    relayout();
}

void ListTile::setHorizontalTitleGap(int gap)
{
    _gap = gap;
    relayout();
}

void ListTile::setMinVerticalPadding(int padding)
{
    _minVerticalPadding = padding;
    relayout();
}

void ListTile::setMinTileHeight(std::optional<int> height)
{
    _minTileHeight = height;
    updateGeometry();
}

void ListTile::setOnTap(std::function<void()> onTap)
{
    _onTap = std::move(onTap);
    setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ListTile::tap()
{
    if (_onTap)
        _onTap();
}

QSize ListTile::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // Material's tile heights: 56 for one line, 72 for two.
    const int least = _minTileHeight.value_or(_subtitle ? 72 : 56);
    return { hint.width(), std::max(hint.height(), least) };
}

QSize ListTile::minimumSizeHint() const
{
    QSize hint = QWidget::minimumSizeHint();
    return { hint.width(), std::max(hint.height(), _minTileHeight.value_or(_subtitle ? 72 : 56)) };
}

bool ListTile::event(QEvent* event)
{
    // A title label's text changed in place (its size hint moved, so the layout asks again).
    if (event->type() == QEvent::LayoutRequest)
        nameControls();
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave || event->type() == QEvent::FocusIn
        || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void ListTile::paintEvent(QPaintEvent*)
{
    if (!_onTap)
        return;
    WidgetState state = widgetState(this);
    state.pressed = _pressed;
    QPainter painter(this);
    paintStateLayer(painter, QRectF(rect()), 0, colorScheme().onSurface, state, _stateOpacities);
}

void ListTile::mousePressEvent(QMouseEvent* event)
{
    if (_onTap && event->button() == Qt::LeftButton) {
        _pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (_pressed && event->button() == Qt::LeftButton) {
        _pressed = false;
        update();
        if (rect().contains(event->position().toPoint()))
            tap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ListTile::keyPressEvent(QKeyEvent* event)
{
    if (_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- ListItem ------------------------------------------------------------------------------

ListItem::ListItem(QWidget* title, Delegate delegate, QWidget* parent)
    : ListTile(parent)
    , _delegate(std::move(delegate))
{
    setTitle(title);
    applyDelegate();
}

ListItem::ListItem(const QString& title, Delegate delegate, QWidget* parent)
    : ListItem(tileTitle(title), std::move(delegate), parent)
{ }

void ListItem::setTitleText(const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(title()))
        label->setText(text);
    else
        setTitle(tileTitle(text));
    nameControls();
}

void ListItem::setSubtitleText(const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(subtitle()))
        label->setText(text);
    else
        setSubtitle(tileSubtitle(text));
    nameControls();
}

void ListItem::setLeadingIcon(char32_t codePoint)
{
    auto* icon = new IconView(codePoint, 24);
    setLeading(icon);
}

void ListItem::setOnTap(std::function<void()> onTap)
{
    _plainTap = std::move(onTap);
    applyDelegate();
}

void ListItem::setDelegate(Delegate delegate)
{
    _delegate = std::move(delegate);
    applyDelegate();
}

void ListItem::applyDelegate()
{
    if (const auto* d = std::get_if<SwitchDelegate>(&_delegate)) {
        if (!_switch) {
            _switch = new Switch;
            connect(_switch, &Switch::clicked, this, [this](bool checked) {
                if (const auto* sw = std::get_if<SwitchDelegate>(&_delegate); sw && sw->onChanged)
                    sw->onChanged(checked);
            });
            setTrailing(_switch);
            setPadding(QMargins(16, 0, 8, 0));
        }
        _switch->setChecked(d->value);
    } else if (_switch) {
        setTrailing(nullptr);
        _switch = nullptr;
    }
    if (const auto* d = std::get_if<RadioDelegate>(&_delegate)) {
        if (!_radio) {
            _radio = new RadioMark;
            _radio->setFocusPolicy(Qt::NoFocus);
            connect(_radio, &RadioMark::clicked, this, [this] { runDetached(handleTap(), QStringLiteral("radio")); });
            setLeading(_radio);
        }
        _radio->setChecked(d->selected);
    }
    const bool plain = std::holds_alternative<PlainDelegate>(_delegate);
    if (plain && !_plainTap)
        ListTile::setOnTap({});
    else
        ListTile::setOnTap([this] { runDetached(handleTap(), QStringLiteral("list row")); });
}

QCoro::Task<> ListItem::handleTap()
{
    auto alive = guard(this);
    if (std::holds_alternative<PlainDelegate>(_delegate)) {
        if (_plainTap)
            _plainTap();
        co_return;
    }
    if (const auto* d = std::get_if<SwitchDelegate>(&_delegate)) {
        const bool next = !d->value;
        const auto onChanged = d->onChanged;
        if (_switch)
            _switch->setChecked(next);
        if (onChanged)
            onChanged(next);
        co_return;
    }
    if (const auto* d = std::get_if<RadioDelegate>(&_delegate)) {
        if (d->onTap)
            d->onTap();
        co_return;
    }
    if (const auto* d = std::get_if<InputDelegate>(&_delegate)) {
        const InputDelegate input = *d;
        InputDialogProps props;
        props.title = input.title;
        props.value = input.value;
        props.suffixText = input.suffixText;
        props.resetValue = input.resetValue;
        props.validator = input.validator;
        const std::optional<QString> result = co_await showInputDialog(this, std::move(props));
        // The callback belongs to the caller, not to this row: it runs even if the row went.
        if (input.onChanged)
            input.onChanged(result);
        co_return;
    }
    if (const auto* d = std::get_if<OptionsDelegate>(&_delegate)) {
        const OptionsDelegate options = *d;
        const std::optional<int> chosen
            = co_await showOptionsIndexDialog(this, options.title, options.texts, options.index);
        if (chosen && options.onChanged)
            options.onChanged(*chosen);
        co_return;
    }
    if (const auto* d = std::get_if<OpenDelegate>(&_delegate)) {
        const OpenDelegate open = *d;
        if (!open.widget)
            co_return;
        ExtendProps props;
        props.maxWidth = open.maxWidth;
        props.blur = open.blur;
        props.forceFull = open.forceFull;
        // In the mobile layout the row itself grows into the page; elsewhere a side sheet. The task
        // is made outside the co_await operand, so no temporary of the call outlives its statement.
        QCoro::Task<QVariant> opening = windowMetrics().isMobile()
            ? showOpenContainer(this, [builder = open.widget](OpenContainer::CloseAction) { return builder(); })
            : showExtend(
                this, [builder = open.widget](SheetType) { return builder(); }, props);
        const QVariant result = co_await std::move(opening);
        if (open.onChanged)
            open.onChanged(result);
        co_return;
    }
    Q_UNUSED(alive);
}

// ---- sections ------------------------------------------------------------------------------

QMargins listHeaderPadding()
{
    const auto m = [](double v) { return int(std::lround(theme().mAp(v))); };
    return { m(16), m(24), m(8), m(8) };
}

ListHeader::ListHeader(const QString& title, std::optional<QMargins> padding, QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(title, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding.value_or(listHeaderPadding()));
    row->setSpacing(0);
    row->addWidget(_title, 1);
    // The empty action row: one 8-wide gap.
    row->addSpacing(8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&theme(), &Theme::changed, this, &ListHeader::restyle);
    restyle();
}

void ListHeader::setTitle(const QString& title)
{
    _title->setText(title);
}

QString ListHeader::title() const
{
    return _title->text();
}

QMargins ListHeader::padding() const
{
    return layout()->contentsMargins();
}

void ListHeader::restyle()
{
    QFont font = textTheme().labelLarge;
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    setTextColor(_title, ColorExtension::opacity80(colorScheme().onSurfaceVariant));
}

Divider::Divider(int indent, QWidget* parent)
    : QWidget(parent)
    , _indent(indent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(_indent, 0, -_indent, 0), withOpacity(colorScheme().outlineVariant, 0.5));
}

QList<QWidget*> generateSection(QList<QWidget*> items, std::optional<QString> title, bool isFirst)
{
    QList<QWidget*> result;
    if (items.isEmpty())
        return result;
    if (title) {
        QMargins padding = listHeaderPadding();
        if (isFirst)
            padding.setTop(int(std::lround(theme().ap(8))));
        result.append(new ListHeader(*title, padding));
    }
    for (int i = 0; i < int(items.size()); ++i) {
        if (i > 0)
            result.append(new Divider);
        result.append(items[i]);
    }
    return result;
}

QWidget* generateSectionV2(QList<QWidget*> items, const QString& title)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!items.isEmpty())
        column->addWidget(new ListHeader(title));
    auto* block = new QWidget;
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (int i = 0; i < int(items.size()); ++i) {
        auto* card = new CommonCard(items[i]);
        card->setType(CommonCardType::filled);
        // The block is rounded at 18 outside, its rows at 4 where they meet.
        card->setCornerRadii(i == 0 ? 18 : 4, i == int(items.size()) - 1 ? 18 : 4);
        rows->addWidget(card);
    }
    column->addWidget(block);
    return section;
}

QScrollArea* generateListView(QList<QWidget*> items)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    for (QWidget* item : items)
        column->addWidget(item);
    column->addStretch(1);
    area->setWidget(content);
    return area;
}

QVBoxLayout* listViewColumn(QScrollArea* area)
{
    return area && area->widget() ? qobject_cast<QVBoxLayout*>(area->widget()->layout()) : nullptr;
}

// ---- selectable rows -----------------------------------------------------------------------

CommonSelectedListItem::CommonSelectedListItem(
    bool isSelected, QWidget* title, std::function<void()> onSelected, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent)
    , _card(new CommonCard)
    , _check(new CommonCheckBox(isSelected, [onSelected](std::optional<bool>) {
        if (onSelected)
            onSelected();
    }))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 4, 16, 4);
    auto* tile = new ListTile;
    tile->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    tile->setTitle(title);
    tile->setTrailing(_check);
    tile->setPadding(QMargins(16, 0, 16, 0));
    tile->setMinVerticalPadding(12);
    tile->setMinTileHeight(int(QFontMetricsF(textTheme().bodyMedium).height() + 32));
    _card->setType(CommonCardType::filled);
    _card->setRadius(18);
    _card->setChild(tile);
    _card->setSelected(isSelected);
    _card->setOnPressed(std::move(onPressed));
    outer->addWidget(_card);
}

void CommonSelectedListItem::setSelected(bool selected)
{
    _card->setSelected(selected);
    _check->setValue(selected);
}

CommonInputListItem::CommonInputListItem(Props props, QWidget* parent)
    : QWidget(parent)
    , _props(std::move(props))
    , _card(new CommonCard)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* tile = new ListTile;
    tile->setTitle(_props.title);
    tile->setSubtitle(_props.subtitle);
    tile->setTrailing(_props.trailing);
    tile->setPadding(QMargins(16, 0, 16, 0));
    tile->setMinVerticalPadding(14);
    column->addWidget(tile);
    if (!_props.isDecorator && !_props.isLast) {
        _divider = new Divider(14);
        column->addWidget(_divider);
    }
    _card->setType(CommonCardType::filled);
    const auto [top, bottom] = cornerRadii();
    _card->setCornerRadii(top, bottom);
    _card->setChild(content);
    _card->setSelected(_props.isSelected);
    _card->setOnPressed(_props.onPressed);
    outer->addWidget(_card);
}

std::pair<double, double> CommonInputListItem::cornerRadii() const
{
    if (_props.isDecorator)
        return { 0, 0 };
    return { _props.isFirst ? 24 : 0, _props.isLast ? 24 : 0 };
}

std::function<void()> CommonSelectedInputListItem::pressAction(const Props& props)
{
    if (props.isDecorator)
        return {};
    return props.isSelecting ? props.onSelected : props.onPressed;
}

CommonSelectedInputListItem::CommonSelectedInputListItem(Props props, QWidget* parent)
    : CommonInputListItem(
        [&props] {
            CommonInputListItem::Props p;
            p.isDecorator = props.isDecorator;
            p.isFirst = props.isFirst;
            p.isLast = props.isLast;
            p.title = props.title;
            p.subtitle = props.subtitle;
            p.isSelected = props.isSelected;
            p.trailing = new CommonCheckBox(props.isSelected, [onSelected = props.onSelected](std::optional<bool>) {
                if (onSelected)
                    onSelected();
            });
            p.onPressed = pressAction(props);
            return p;
        }(),
        parent)
{ }

} // namespace karvo

#include "moc_list_item.cpp"
