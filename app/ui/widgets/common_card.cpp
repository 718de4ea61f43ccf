#include "ui/widgets/common_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/tooltip_text.h"

namespace karvo {

using ColorExtension::opacity60;
using ColorExtension::opacity80;

CardColors commonCardColors(const ColorScheme& s, CommonCardType type, bool selected, bool interacting)
{
    CardColors colors;
    if (type == CommonCardType::filled) {
        colors.background = selected ? opacity80(s.secondaryContainer) : s.surfaceContainerHigh;
        colors.foreground = selected ? s.onSecondaryContainer : s.onSurfaceVariant;
        return colors;
    }
    colors.background = selected ? s.secondaryContainer : s.surfaceContainerLow;
    colors.foreground = selected ? s.onSecondaryContainer : s.onSurfaceVariant;
    if (selected)
        colors.side = interacting ? opacity80(s.primary) : s.primary;
    else
        colors.side = interacting ? opacity60(s.primary) : s.surfaceContainerHighest;
    return colors;
}

QPainterPath roundedPath(const QRectF& box, double top, double bottom)
{
    const double limit = std::min(box.width(), box.height()) / 2;
    top = std::clamp(top, 0.0, limit);
    bottom = std::clamp(bottom, 0.0, limit);
    QPainterPath path;
    path.moveTo(box.left() + top, box.top());
    path.lineTo(box.right() - top, box.top());
    path.arcTo(QRectF(box.right() - 2 * top, box.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(box.right(), box.bottom() - bottom);
    path.arcTo(QRectF(box.right() - 2 * bottom, box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(box.left() + bottom, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(box.left(), box.top() + top);
    path.arcTo(QRectF(box.left(), box.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

QMarginsF baseInfoEdgeInsets()
{
    const double side = theme().mAp(16);
    return { side, side, side, side };
}

// ---- InfoHeader ----------------------------------------------------------------------------

InfoHeader::InfoHeader(Info info, QList<QWidget*> actions, std::optional<QMarginsF> padding, QWidget* parent)
    : QWidget(parent)
    , _info(std::move(info))
    , _padding(padding.value_or(baseInfoEdgeInsets()))
    , _hasActions(!actions.isEmpty())
    , _icon(new IconView(_info.iconData, 24, this))
    , _label(new TooltipText(_info.label, this))
{
    const QMarginsF pad = effectivePadding();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(pad.toMargins());
    row->setSpacing(8);
    row->addWidget(_icon);
    row->addWidget(_label, 1);
    if (_hasActions) {
        auto* box = new QWidget(this);
        auto* actionsRow = new QHBoxLayout(box);
        actionsRow->setContentsMargins(0, 0, 0, 0);
        actionsRow->setSpacing(4);
        actionsRow->addStretch(1);
        for (QWidget* action : actions)
            actionsRow->addWidget(action);
        const int height = int(QFontMetricsF(textTheme().titleSmall).height() + theme().ap(16));
        box->setFixedHeight(height);
        row->addWidget(box);
    }
    connect(&theme(), &Theme::changed, this, &InfoHeader::restyle);
    restyle();
}

void InfoHeader::setInfo(Info info)
{
    _info = std::move(info);
    _icon->setCodePoint(_info.iconData);
    _label->setText(_info.label);
}

QMarginsF InfoHeader::effectivePadding() const
{
    QMarginsF pad = _padding;
    if (_hasActions) {
        const double less = theme().mAp(8);
        pad.setTop(std::max(0.0, pad.top() - less));
        pad.setBottom(std::max(0.0, pad.bottom() - less));
    }
    return pad;
}

void InfoHeader::restyle()
{
    const ColorScheme& s = colorScheme();
    _icon->setColor(s.onSurfaceVariant);
    _label->setFont(textTheme().titleSmall);
    setTextColor(_label, s.onSurfaceVariant);
}

// ---- CommonCard ----------------------------------------------------------------------------

CommonCard::CommonCard(QWidget* child, QWidget* parent)
    : QAbstractButton(parent)
    , _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setProperty("focusRingRadius", _radius);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
    connect(&theme(), &Theme::changed, this, [this] {
        applyForeground();
        update();
    });
    setChild(child);
    applyForeground();
    // The "selected" description is in the interface language, also after it changes.
    onLocaleChanged(this, [this] { nameFromContent(); });
}

void CommonCard::setChild(QWidget* child)
{
    if (_child == child)
        return;
    if (_child)
        _child->deleteLater();
    _child = child;
    rebuild();
}

void CommonCard::rebuild()
{
    while (_layout->count() > 0)
        delete _layout->takeAt(0);
    if (_header) {
        _header->deleteLater();
        _header = nullptr;
    }
    if (_info) {
        QMarginsF pad = baseInfoEdgeInsets();
        pad.setBottom(0);
        _header = new InfoHeader(*_info, {}, pad, this);
        _layout->addWidget(_header);
    }
    if (_child) {
        _child->setParent(this);
        _layout->addWidget(_child, 1);
        _child->show();
    }
    if (_selectWidget)
        _selectWidget->raise();
}

void CommonCard::setType(CommonCardType type)
{
    _type = type;
    applyForeground();
    update();
}

void CommonCard::setSelected(bool selected)
{
    if (_selected == selected)
        return;
    _selected = selected;
    nameFromContent();
    if (_selectWidget) {
        _selectWidget->setVisible(selected);
        placeSelectWidget();
    }
    applyForeground();
    update();
}

void CommonCard::setOnPressed(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    setFocusPolicy(_onPressed ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void CommonCard::setInfo(std::optional<Info> info)
{
    _info = std::move(info);
    rebuild();
}

void CommonCard::setSelectWidget(QWidget* widget)
{
    if (_selectWidget)
        _selectWidget->deleteLater();
    _selectWidget = widget;
    if (widget) {
        widget->setParent(this);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setVisible(_selected);
        placeSelectWidget();
    }
}

void CommonCard::setRadius(double radius)
{
    _radius = radius;
    _cornerRadii.reset();
    setProperty("focusRingRadius", radius);
    update();
}

void CommonCard::setCornerRadii(double top, double bottom)
{
    _cornerRadii = std::pair(top, bottom);
    setProperty("focusRingRadius", std::max(top, bottom));
    update();
}

bool CommonCard::isInteracting() const
{
    if (!_onPressed)
        return false;
    return underMouse() || hasFocus() || isDown();
}

CardColors CommonCard::colors() const
{
    return commonCardColors(colorScheme(), _type, _selected, isInteracting());
}

QSize CommonCard::sizeHint() const
{
    return _layout->sizeHint().expandedTo(QSize(24, 24));
}

QSize CommonCard::minimumSizeHint() const
{
    return _layout->minimumSize();
}

void CommonCard::applyForeground()
{
    const CardColors c = commonCardColors(colorScheme(), _type, _selected, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, c.foreground);
    palette.setColor(QPalette::ButtonText, c.foreground);
    palette.setColor(QPalette::Text, c.foreground);
    setPalette(palette);
}

void CommonCard::placeSelectWidget()
{
    if (_selectWidget) {
        _selectWidget->setGeometry(rect());
        _selectWidget->raise();
    }
}

void CommonCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeSelectWidget();
}

void CommonCard::nameFromContent()
{
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>()) {
        if (!label->isHidden() && !label->text().trimmed().isEmpty() && texts.size() < 3)
            texts << label->text().trimmed();
    }
    const QString name = texts.join(QStringLiteral(", "));
    const QString description = _selected ? l10n().selected() : QString();
    // Names a caller gave on purpose are kept: only those this card gave before are replaced.
    if (accessibleName().isEmpty() || accessibleName() == _givenName)
        setAccessibleName(name);
    if (accessibleDescription().isEmpty() || accessibleDescription() == _givenDescription)
        setAccessibleDescription(description);
    _givenName = name;
    _givenDescription = description;
}

bool CommonCard::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
        // A text inside changed (its label asked for a new layout) or the card came on screen.
        nameFromContent();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

bool CommonCard::hitButton(const QPoint& pos) const
{
    // Inert without an action: nothing to press.
    return _onPressed && rect().contains(pos);
}

void CommonCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardColors c = colors();
    const QRectF box = QRectF(rect());
    const double top = _cornerRadii ? _cornerRadii->first : _radius;
    const double bottom = _cornerRadii ? _cornerRadii->second : _radius;
    const QPainterPath shape = roundedPath(box, top, bottom);
    painter.fillPath(shape, c.background);
    // The state layer: the foreground over the surface; a card without an action has none.
    if (_onPressed)
        paintStateLayer(painter, shape, c.foreground, widgetState(this), _stateOpacities);
    if (c.side) {
        // Drawn inside the shape.
        const QPainterPath inner
            = roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, top - 0.5), std::max(0.0, bottom - 0.5));
        painter.setPen(QPen(*c.side, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
    }
}

// ---- SelectIcon ----------------------------------------------------------------------------

SelectIcon::SelectIcon(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(24, 24);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SelectIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QRectF box(0, 0, 24, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.inversePrimary);
    painter.drawEllipse(box);
    paintIcon(painter, box.adjusted(4, 4, -4, -4), Icons::check, s.primary);
}

// ---- CommonChip ----------------------------------------------------------------------------

CommonChip::CommonChip(
    const QString& label, ChipType type, std::function<void()> onPressed, char32_t avatar, QWidget* parent)
    : QAbstractButton(parent)
    , _type(type)
    , _onPressed(std::move(onPressed))
    , _avatar(avatar)
{
    setText(label);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
    if (type == ChipType::action) {
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_onPressed)
                _onPressed();
        });
    }
}

void CommonChip::setLabel(const QString& label)
{
    setText(label);
    updateGeometry();
    update();
}

QSize CommonChip::sizeHint() const
{
    const QFontMetrics fm(textTheme().labelLarge);
    int width = 8 + 4 + fm.horizontalAdvance(text()) + 4 + 8;
    if (_avatar)
        width += 18 + 4;
    if (_type == ChipType::delete_)
        width += 18 + 4;
    return { width, 32 };
}

QRectF CommonChip::deleteMarkRect() const
{
    if (_type != ChipType::delete_)
        return {};
    return { width() - 8.0 - 18.0, (height() - 18.0) / 2, 18, 18 };
}

void CommonChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, metrics::radiusSmall, metrics::radiusSmall);
    paintStateLayer(painter, box, metrics::radiusSmall, s.onSurfaceVariant, widgetState(this));
    double x = 8;
    if (_avatar) {
        paintIcon(painter, QRectF(x, (height() - 18.0) / 2, 18, 18), _avatar, s.primary, layoutDirection());
        x += 18 + 4;
    }
    painter.setPen(s.onSurfaceVariant);
    painter.setFont(textTheme().labelLarge);
    const double textRight = _type == ChipType::delete_ ? deleteMarkRect().left() - 4 : width() - 8.0;
    painter.drawText(QRectF(x + 4, 0, textRight - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (_type == ChipType::delete_)
        paintIcon(painter, deleteMarkRect(), Icons::close, s.onSurfaceVariant);
}

void CommonChip::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onMark = deleteMarkRect().contains(event->position());
    QAbstractButton::mouseReleaseEvent(event);
    if (_type == ChipType::delete_ && onMark && _onPressed)
        _onPressed();
}

void CommonChip::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (_type == ChipType::delete_
        && (key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Space || key == Qt::Key_Return)) {
        if (_onPressed)
            _onPressed();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// ---- SettingTextCard -----------------------------------------------------------------------

SettingTextCard::SettingTextCard(const QString& text, bool isSelected, std::function<void()> onPressed, QWidget* parent)
    : CommonCard(nullptr, parent)
    , _label(new EmojiText(text))
{
    // A group's or a choice's own name, flags and all: its emoji drawn as the proxy cards draw them.
    auto* box = new QWidget;
    auto* padding = new QVBoxLayout(box);
    padding->setContentsMargins(12, 12, 12, 12);
    padding->addWidget(_label);
    _label->setTextFont(textTheme().bodyMedium);
    _label->setMaxLines(1);
    setChild(box);
    setAccessibleName(text);
    setSelected(isSelected);
    setOnPressed(std::move(onPressed));
    connect(&theme(), &Theme::changed, _label, [this] { _label->setTextFont(textTheme().bodyMedium); });
}

void SettingTextCard::setText(const QString& text)
{
    _label->setText(text);
    setAccessibleName(text);
}

} // namespace karvo

#include "moc_common_card.cpp"
