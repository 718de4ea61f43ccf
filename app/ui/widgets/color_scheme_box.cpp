#include "ui/widgets/color_scheme_box.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "controller/global_state.h"
#include "l10n/app_localizations.h"
#include "providers/derived_providers.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

ColorScheme schemeForPrimaryColor(const std::optional<QColor>& primaryColor)
{
    ThemeInputs inputs = theme().inputs();
    const GlobalState& state = globalState();
    inputs.seed = seedColorOf(
        primaryColor, true, std::nullopt, state.corePalette, state.accentColor.value_or(fixedColors::blue700));
    inputs.pureBlack = false;
    return schemeOf(inputs);
}

// ---- PrimaryColorBox ------------------------------------------------------------------------

PrimaryColorBox::PrimaryColorBox(std::optional<QColor> primaryColor, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _primaryColor(std::move(primaryColor))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    connect(&theme(), &Theme::changed, this, &PrimaryColorBox::rebuild);
    rebuild();
}

void PrimaryColorBox::setPrimaryColor(std::optional<QColor> primaryColor)
{
    if (primaryColor == _primaryColor)
        return;
    _primaryColor = std::move(primaryColor);
    rebuild();
}

void PrimaryColorBox::rebuild()
{
    const ColorScheme next = schemeForPrimaryColor(_primaryColor);
    const bool first = styleSheet().isEmpty();
    if (next == _scheme && !first)
        return;
    _scheme = next;
    // The subtree gets the whole theme in that scheme: its palette and the style sheet's rules.
    setPalette(paletteOf(_scheme));
    setStyleSheet(styleSheetOf(_scheme, textTheme()));
    Q_EMIT schemeChanged();
}

// ---- ColorSchemeBox -------------------------------------------------------------------------

ColorSchemeBox::ColorSchemeBox(
    std::optional<QColor> primaryColor, bool isSelected, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent)
    , _primaryColor(std::move(primaryColor))
    , _selected(isSelected)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    connect(&theme(), &Theme::changed, this, &ColorSchemeBox::rebuild);
    rebuild();
    onLocaleChanged(this, [this] { describe(); });
}

void ColorSchemeBox::describe()
{
    // The colour by its code, or the default scheme; and whether it is the chosen one.
    setAccessibleName(_primaryColor ? _primaryColor->name(QColor::HexRgb).toUpper() : l10n().defaultText());
    setAccessibleDescription(_selected ? l10n().selected() : QString());
}

void ColorSchemeBox::setPrimaryColor(std::optional<QColor> primaryColor)
{
    if (primaryColor == _primaryColor)
        return;
    _primaryColor = std::move(primaryColor);
    rebuild();
    describe();
}

void ColorSchemeBox::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    describe();
    update();
}

void ColorSchemeBox::rebuild()
{
    _scheme = schemeForPrimaryColor(_primaryColor);
    update();
}

bool ColorSchemeBox::event(QEvent* event)
{
    switch (event->type()) {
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

void ColorSchemeBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = _scheme;

    // The card, square and centred, coloured by the generated scheme as a plain card.
    const double side = std::min(width(), height());
    const QRectF card((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const bool interacting = underMouse() || hasFocus() || isDown();
    const CardColors colors = commonCardColors(s, CommonCardType::plain, _selected, interacting);
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    painter.fillPath(shape, colors.background);
    paintStateLayer(painter, shape, colors.foreground, widgetState(this));
    if (colors.side) {
        QPainterPath inner;
        inner.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
        painter.strokePath(inner, QPen(*colors.side, 1));
    }

    // The 72-wide round swatch: primary on the left half, secondary and tertiary on the right.
    const double swatch = std::min(72.0, side - 16.0);
    const QRectF circle(card.center().x() - swatch / 2, card.center().y() - swatch / 2, swatch, swatch);
    painter.save();
    QPainterPath round;
    round.addEllipse(circle);
    painter.setClipPath(round);
    const double mid = circle.center().x();
    painter.fillRect(QRectF(circle.left(), circle.top(), mid - circle.left(), swatch), s.primary);
    painter.fillRect(QRectF(mid, circle.top(), circle.right() - mid, swatch / 2), s.secondary);
    painter.fillRect(QRectF(mid, circle.center().y(), circle.right() - mid, swatch / 2), s.tertiary);
    painter.restore();

    if (_selected) {
        const QRectF badge(card.center().x() - 12, card.center().y() - 12, 24, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.inversePrimary);
        painter.drawEllipse(badge);
        paintIcon(painter, badge.adjusted(4, 4, -4, -4), Icons::check, s.primary);
    }
    // The system colour's swatch carries a mark of its own.
    if (!_primaryColor)
        paintIcon(painter, QRectF(card.right() - 4 - 20, card.bottom() - 4 - 20, 20, 20), Icons::colorize, s.primary);
}

} // namespace karvo

#include "moc_color_scheme_box.cpp"
