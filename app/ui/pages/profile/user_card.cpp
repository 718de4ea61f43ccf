#include "ui/pages/profile/user_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/profile/profile_style.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

const QColor warningOrange(230, 81, 0);

// A rounded, tinted panel with a faint border (the traffic box).
class TintedBox : public QWidget
{
public:
    using QWidget::QWidget;

    void setColors(const QColor& fill, const QColor& border)
    {
        _fill = fill;
        _border = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_border, 1));
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor _fill;
    QColor _border;
};

QLabel* label(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Ends the text with "…" where it does not fit.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setFullText(const QString& text)
    {
        _full = text;
        setToolTip(text);
        updateGeometry();
        elide();
    }
    QString fullText() const { return _full; }
    QSize sizeHint() const override
    {
        return { fontMetrics().horizontalAdvance(_full) + 2, QLabel::sizeHint().height() };
    }
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            elide();
    }

private:
    void elide()
    {
        const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, width()));
        if (shown != text())
            QLabel::setText(shown);
    }
    QString _full;
};

char32_t actionIcon(AccountAction action)
{
    switch (action) {
    case AccountAction::buyPlan:
        return Icons::shoppingCart;
    case AccountAction::buyResetPackage:
        return Icons::refresh;
    default:
        return Icons::autorenew;
    }
}

} // namespace

QColor usageTextColor(UsageLevel level, const ColorScheme& scheme)
{
    switch (level) {
    case UsageLevel::critical:
        return scheme.error;
    case UsageLevel::high:
        return warningOrange;
    case UsageLevel::normal:
        break;
    }
    return scheme.onSurfaceVariant;
}

QColor usageBarColor(UsageLevel level, const ColorScheme& scheme)
{
    switch (level) {
    case UsageLevel::critical:
        return scheme.error;
    case UsageLevel::high:
        return warningOrange;
    case UsageLevel::normal:
        break;
    }
    return scheme.primary;
}

// ---- IconBadge -----------------------------------------------------------------------------

IconBadge::IconBadge(char32_t codePoint, int glyphSize, int inset, QWidget* parent)
    : QWidget(parent)
    , _codePoint(codePoint)
    , _glyphSize(glyphSize)
    , _inset(inset)
{
    setFixedSize(sizeHint());
}

QSize IconBadge::sizeHint() const
{
    const int side = _glyphSize + 2 * _inset;
    return { side + 2, side + 2 };
}

void IconBadge::setColors(const QColor& glyph, const QColor& disc, bool glow)
{
    _glyph = glyph;
    _disc = disc;
    _glow = glow;
    update();
}

void IconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_glow)
        paintSoftShadow(painter, disc, disc.width() / 2, withOpacity(_glyph, 0.12), 3, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_disc);
    painter.drawEllipse(disc);
    paintIcon(painter, disc.adjusted(_inset, _inset, -_inset, -_inset), _codePoint, _glyph, layoutDirection());
}

// ---- Pill ----------------------------------------------------------------------------------

Pill::Pill(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setText(const QString& text)
{
    _text = text;
    updateGeometry();
    update();
}

void Pill::setColors(const QColor& text, const QColor& fill, bool glow)
{
    _textColor = text;
    _fill = fill;
    _glow = glow;
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(_text) + 16, metrics.height() + 8 };
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_glow)
        paintSoftShadow(painter, box, 10, withOpacity(_fill, 0.5), 3, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawRoundedRect(box, 10, 10);
    painter.setPen(_textColor);
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, _text);
}

// ---- PressScaleButton ----------------------------------------------------------------------

PressScaleButton::PressScaleButton(QWidget* parent)
    : QAbstractButton(parent)
    , _press(new Tween(150, Curves::easeInOut, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The ease-in-out cubic of the press: control points (0.42, 0) and (0.58, 1).
    connect(_press, &Tween::valueChanged, this, [this](double scale) {
        _scale = scale;
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(0.95); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(1.0); });
}

void PressScaleButton::animateTo(double target)
{
    _press->start(_scale, target);
}

void PressScaleButton::setIconCodePoint(char32_t codePoint)
{
    _icon = codePoint;
    update();
}

void PressScaleButton::setColors(const QColor& background, const QColor& foreground, const QColor& shadow)
{
    _background = background;
    _foreground = foreground;
    _shadow = shadow;
    update();
}

QSize PressScaleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 16 + 8 + 48, std::max(metrics.height(), 16) + 2 * 6 + 16 };
}

void PressScaleButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PressScaleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF full = QRectF(rect()).adjusted(2, 1, -2, -3);
    painter.translate(full.center());
    painter.scale(_scale, _scale);
    painter.translate(-full.center());

    paintSoftShadow(painter, full, 14, _shadow, 4, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_background);
    painter.drawRoundedRect(full, 14, 14);
    paintStateLayer(painter, full, 14, _foreground, widgetState(this));
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(_foreground, 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(full.adjusted(1, 1, -1, -1), 13, 13);
    }

    const QFontMetrics metrics(font());
    const int textWidth = std::min(metrics.horizontalAdvance(text()), int(full.width()) - 16 - 8 - 24);
    const double contentWidth = 16 + 8 + textWidth;
    double x = full.center().x() - contentWidth / 2;
    const QRectF iconRect(x, full.center().y() - 8, 16, 16);
    paintIcon(painter, iconRect, _icon, _foreground, layoutDirection());
    x += 16 + 8;
    painter.setPen(_foreground);
    painter.setFont(font());
    const QRectF textRect(x, full.top(), textWidth + 1, full.height());
    painter.drawText(
        textRect, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text(), Qt::ElideRight, textWidth + 1));
}

// ---- UserCard ------------------------------------------------------------------------------

UserCard::UserCard(QWidget* parent)
    : QWidget(parent)
{
    build();
    connect(&theme(), &Theme::changed, this, &UserCard::refresh);
    onLocaleChanged(this, [this] { refresh(); });
}

void UserCard::build()
{
    auto* column = new QVBoxLayout(this);
    // The card is drawn 4 inside the sides, 2 inside the top and 6 inside the bottom (its shadow).
    column->setContentsMargins(4 + 12, 2 + 6, 4 + 12, 6 + 6);
    column->setSpacing(0);

    // Header: e-mail and plan on the start side, expiry on the end side.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* identity = new QVBoxLayout;
    identity->setSpacing(4);
    auto* emailRow = new QHBoxLayout;
    emailRow->setSpacing(6);
    _personBadge = new IconBadge(Icons::person, 13, 4, this);
    _email = new ElidedLabel(this);
    _email->setTextFormat(Qt::PlainText);
    _email->setObjectName(u"profileEmail"_s);
    _email->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _eye = new IconButton(
        Icons::visibilityShown, {}, [this] { setShowFullEmail(!_showFullEmail); }, this);
    _eye->setGlyphSize(13);
    _eye->setFixedSize(28, 28);
    emailRow->addWidget(_personBadge);
    emailRow->addWidget(_email);
    emailRow->addWidget(_eye);
    emailRow->addStretch(1);
    identity->addLayout(emailRow);
    auto* planRow = new QHBoxLayout;
    planRow->setSpacing(5);
    _planBadge = new IconBadge(Icons::verified, 11, 3, this);
    _plan = new ElidedLabel(this);
    _plan->setTextFormat(Qt::PlainText);
    _plan->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    planRow->addSpacing(2);
    planRow->addWidget(_planBadge);
    planRow->addWidget(_plan);
    planRow->addStretch(1);
    identity->addLayout(planRow);
    header->addLayout(identity, 1);

    auto* expiry = new QVBoxLayout;
    expiry->setSpacing(4);
    auto* expiryTitle = new QHBoxLayout;
    expiryTitle->setSpacing(4);
    _expiryIcon = new IconView(Icons::event, 12, this);
    _expiryLabel = label(this);
    expiryTitle->addStretch();
    expiryTitle->addWidget(_expiryIcon);
    expiryTitle->addWidget(_expiryLabel);
    expiry->addLayout(expiryTitle);
    _pill = new Pill(this);
    expiry->addWidget(_pill, 0, Qt::AlignRight);
    header->addLayout(expiry);
    column->addLayout(header);
    column->addSpacing(5);

    // Traffic box.
    auto* box = new TintedBox(this);
    _trafficBox = box;
    auto* traffic = new QVBoxLayout(box);
    traffic->setContentsMargins(10, 8, 10, 8);
    traffic->setSpacing(0);
    auto* usedRow = new QHBoxLayout;
    usedRow->setSpacing(6);
    _usedIcon = new IconView(Icons::dataUsageUsed, 18, box);
    _usedLabel = label(box);
    _traffic = label(box);
    _traffic->setObjectName(u"profileTraffic"_s);
    _traffic->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    usedRow->addWidget(_usedIcon);
    usedRow->addWidget(_usedLabel);
    usedRow->addStretch(1);
    usedRow->addWidget(_traffic);
    traffic->addLayout(usedRow);
    traffic->addSpacing(6);
    _bar = new UsageBar(5, 4, UsageBar::Fill::rounded, box);
    traffic->addWidget(_bar);

    _devicesRow = new QWidget(box);
    auto* devices = new QVBoxLayout(_devicesRow);
    devices->setContentsMargins(0, 8, 0, 0);
    devices->setSpacing(8);
    _devicesDivider = new QWidget(_devicesRow);
    _devicesDivider->setFixedHeight(1);
    _devicesDivider->setAutoFillBackground(true);
    devices->addWidget(_devicesDivider);
    auto* devicesLine = new QHBoxLayout;
    devicesLine->setSpacing(6);
    _devicesIcon = new IconView(Icons::devicesOnline, 18, _devicesRow);
    _devicesTitle = label(_devicesRow);
    _devices = label(_devicesRow);
    _devices->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    devicesLine->addWidget(_devicesIcon);
    devicesLine->addWidget(_devicesTitle);
    devicesLine->addStretch(1);
    devicesLine->addWidget(_devices);
    devices->addLayout(devicesLine);
    traffic->addWidget(_devicesRow);

    _resetRow = new QWidget(box);
    auto* reset = new QHBoxLayout(_resetRow);
    reset->setContentsMargins(0, 5, 0, 0);
    reset->setSpacing(6);
    _resetBadge = new IconBadge(Icons::update, 12, 3, _resetRow);
    _reset = label(_resetRow);
    _reset->setWordWrap(true);
    reset->addWidget(_resetBadge);
    reset->addWidget(_reset, 1);
    traffic->addWidget(_resetRow);
    column->addWidget(box);

    // 5 to the button's face, which is drawn 1 inside its top.
    column->addSpacing(4);
    _action = new PressScaleButton(this);
    _action->setObjectName(u"profileAction"_s);
    connect(_action, &QAbstractButton::clicked, this, [this] {
        if (_onAction)
            _onAction(_model.action);
    });
    column->addWidget(_action);
    refresh();
}

void UserCard::setModel(const UserCardModel& model)
{
    _model = model;
    refresh();
}

void UserCard::setShowFullEmail(bool show)
{
    _showFullEmail = show;
    refresh();
}

bool UserCard::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    return QWidget::event(event);
}

void UserCard::refresh()
{
    const ColorScheme& scheme = colorScheme();
    const bool dark = theme().isDark();

    _personBadge->setColors(scheme.primary, tinted(scheme.primary, tints::badgeWash), !dark);
    static_cast<ElidedLabel*>(_email)->setFullText(_showFullEmail ? _model.email : maskEmail(_model.email));
    _email->setFont(profileFont(14, QFont::DemiBold, 0.2));
    setTextColor(_email, scheme.onSurface);
    _eye->setCodePoint(_showFullEmail ? Icons::visibilityShown : Icons::visibilityOffMasked);
    // No catalog text says "hide": the button is named after what it toggles.
    _eye->setToolTip(l10n().email());
    _eye->setAccessibleName(l10n().email());

    _planBadge->setColors(scheme.secondary, tinted(scheme.secondary, tints::badgeWash), false);
    static_cast<ElidedLabel*>(_plan)->setFullText(_model.planName);
    _plan->setFont(profileFont(12, QFont::Medium));
    setTextColor(_plan, scheme.primary);

    _expiryIcon->setColor(scheme.onSurfaceVariant);
    _expiryLabel->setText(l10n().expirationTime());
    _expiryLabel->setFont(profileFont(11, QFont::Medium));
    setTextColor(_expiryLabel, scheme.onSurfaceVariant);

    _pill->setFont(profileFont(11, QFont::DemiBold));
    _pill->setText(_model.expiryText);
    switch (_model.pill) {
    case PillTone::warning:
        _pill->setColors(scheme.error, tinted(scheme.error, tints::accentWash), !dark);
        break;
    case PillTone::noExpiry:
        _pill->setColors(scheme.onSecondaryContainer, tinted(scheme.secondary, tints::mediumWash), !dark);
        break;
    case PillTone::normal:
        _pill->setColors(scheme.primary, tinted(scheme.primary, tints::accentWash), !dark);
        break;
    }

    static_cast<TintedBox*>(_trafficBox)
        ->setColors(
            tinted(scheme.surfaceContainerHighest, tints::trafficPanel), withOpacity(scheme.outlineVariant, 0.25));
    _usedIcon->setColor(_model.warning ? scheme.error : scheme.primary);
    _usedLabel->setText(l10n().alreadyTraffic());
    _usedLabel->setFont(profileFont(13, QFont::Medium));
    setTextColor(_usedLabel, scheme.onSurface);
    _traffic->setText(formatTrafficGb(_model.usedBytes) + u" / "_s + formatTrafficGb(_model.totalBytes));
    _traffic->setFont(profileFont(13, QFont::DemiBold));
    setTextColor(_traffic, usageTextColor(_model.usage, scheme));
    _bar->setValue(_model.progress);
    _bar->setColors(usageBarColor(_model.usage, scheme), tinted(scheme.surfaceContainerHighest, tints::track));

    // Every row is styled whether shown or not: a row styled only once it shows lost its type
    // and divider to the theme's next polish on the running application.
    _devicesRow->setVisible(_model.devices.has_value());
    QPalette divider = _devicesDivider->palette();
    divider.setColor(QPalette::Window, withOpacity(scheme.outlineVariant, 0.5));
    _devicesDivider->setPalette(divider);
    _devicesIcon->setColor(_model.warning ? scheme.error : scheme.primary);
    _devicesTitle->setText(l10n().Onlinedevices());
    _devicesTitle->setFont(profileFont(13, QFont::Medium));
    setTextColor(_devicesTitle, scheme.onSurface);
    _devices->setFont(profileFont(13, QFont::DemiBold));
    setTextColor(_devices, scheme.onSurfaceVariant);
    if (_model.devices) {
        const auto [alive, limit] = *_model.devices;
        _devices->setText(
            QString::number(alive) + u" / "_s + (limit == 0 ? l10n().unlimited() : QString::number(limit)));
    }

    _resetRow->setVisible(_model.resetDays.has_value());
    _resetBadge->setColors(scheme.secondary, tinted(scheme.secondary, tints::badgeWash), false);
    _reset->setFont(profileFont(11, QFont::Medium));
    setTextColor(_reset, scheme.onSurfaceVariant);
    if (_model.resetDays)
        _reset->setText(l10n().trafficResetDate(int(*_model.resetDays)));

    _action->setVisible(_model.action != AccountAction::none);
    _action->setText(actionLabel(_model.action, _model.daysLeft));
    _action->setAccessibleName(_action->text());
    _action->setIconCodePoint(actionIcon(_model.action));
    _action->setFont(profileFont(14, QFont::DemiBold, 0.3));
    if (_model.actionIsUrgent)
        _action->setColors(scheme.errorContainer, scheme.onErrorContainer, withOpacity(scheme.error, 0.3));
    else
        _action->setColors(scheme.primaryContainer, scheme.onPrimaryContainer, withOpacity(scheme.primary, 0.3));
    update();
}

void UserCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(4, 2, -4, -6);
    CardLook cardLook = raisedCardLook(colorScheme());
    cardLook.radius = 16;
    paintCard(painter, card, cardLook);
}

} // namespace karvo

#include "moc_user_card.cpp"
