#include "ui/views/dashboard/proxy_selector.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/subscription_profiles.h"
#include "l10n/app_localizations.h"
#include "pipeline/task_library.h"
#include "providers/derived_providers.h"
#include "providers/provider_container.h"
#include "service/account_state.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/window_metrics.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/views/kit/animated_height_box.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/material_texts.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/sheet_drag.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr double narrowWidth = 400;

QFont selectorFont(QFont font, int pixels, QFont::Weight weight, double spacing = 0)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

std::optional<Group> groupNamed(const QList<Group>& groups, const QString& name)
{
    for (const Group& group : groups) {
        if (group.name == name)
            return group;
    }
    return std::nullopt;
}

// A filled circle behind its child.
class Circle : public QWidget
{
public:
    explicit Circle(QWidget* parent = nullptr)
        : QWidget(parent)
    { }
    void setFill(const QColor& fill, std::optional<QColor> border = std::nullopt)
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
        painter.setPen(_border ? QPen(*_border, 1) : Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor _fill = Qt::transparent;
    std::optional<QColor> _border;
};

// The status-bar icon, or a spinner for work in progress.
class StatusGlyph : public QWidget
{
public:
    explicit StatusGlyph(QWidget* parent = nullptr)
        : QWidget(parent)
        , _spinner(new CircularProgressIndicator(20, 2, this))
    {
        setFixedSize(20, 20);
        _spinner->setGeometry(0, 0, 20, 20);
        _spinner->hide();
    }
    void set(int kind)
    {
        const MessageStyle style = messageStyle(kind);
        _icon = style.icon;
        _color = style.color;
        _spinner->setColor(style.color);
        _spinner->setVisible(kind == MessageData::progress);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (_spinner->isVisible())
            return;
        QPainter painter(this);
        paintIcon(painter, QRectF(rect()), _icon, _color);
    }

private:
    CircularProgressIndicator* _spinner;
    char32_t _icon = 0;
    QColor _color;
};

} // namespace

// ---- what the card says ------------------------------------------------------------------

std::optional<QString> selectorGroupName(const QStringList& names)
{
    if (names.isEmpty())
        return std::nullopt;
    for (const QString& name : names) {
        if (name == u"GLOBAL"_s || name.toUpper().contains(u"GLOBAL"_s))
            return name;
    }
    return names.first();
}

QString proxySelectorText(
    bool groupHasProxies, bool usable, const std::optional<QString>& proxyName, const SubscriptionStatus& status)
{
    const AppLocalizations& l = l10n();
    if (!usable)
        return status.message && !status.message->isEmpty() ? *status.message : l.invalidSubscription();
    if (!groupHasProxies)
        return l.clickToUpdateNodes();
    return proxyName && !proxyName->isEmpty() ? *proxyName : l.noNodesAvailable();
}

std::optional<QString> delayBadgeText(std::optional<int> delay)
{
    if (!delay || *delay <= 0)
        return std::nullopt;
    return QString::number(*delay) + u"ms"_s;
}

QColor delayBadgeColor(int delay)
{
    if (delay < 100)
        return colorScheme().success;
    if (delay < 200)
        return fixedColors::orange;
    return colorScheme().failure;
}

MessageStyle messageStyle(int kind)
{
    switch (kind) {
    case MessageData::success:
        return { colorScheme().success, Icons::checkCircleCompleted, QStringLiteral("statusSuccess") };
    case MessageData::error:
        return { colorScheme().failure, Icons::errorOutline, QStringLiteral("statusFailure") };
    case MessageData::progress:
        return { fixedColors::blue, Icons::refresh, QStringLiteral("statusNote") };
    default:
        return { fixedColors::blue, Icons::info, QStringLiteral("statusNote") };
    }
}

// ---- the card ----------------------------------------------------------------------------

ProxySelector::ProxySelector(QWidget* parent)
    : ProxySelector(appController().ref(), appController(), DelayTester::instance(), subscriptionProfiles(), parent)
{ }

ProxySelector::ProxySelector(ProviderContainer& ref, AppController& controller, DelayTester& tester,
    SubscriptionProfiles& profiles, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _controller(controller)
    , _tester(tester)
    , _profiles(profiles)
    , _icon(new IconView(Icons::language, 22))
    , _caption(new QLabel)
    , _value(new EmojiText)
    , _badge(new QLabel)
    , _trailing(new IconView(Icons::openInNew, 22))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* iconBox = new QWidget;
    iconBox->setObjectName(u"iconCircle"_s);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(_icon, 0, Qt::AlignCenter);
    auto* trailingBox = new QWidget;
    trailingBox->setObjectName(u"trailingCircle"_s);
    auto* trailingLayout = new QHBoxLayout(trailingBox);
    trailingLayout->setContentsMargins(4, 4, 4, 4);
    trailingLayout->addWidget(_trailing, 0, Qt::AlignCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addStretch(1);
    texts->addWidget(_caption);
    texts->addWidget(_value);
    texts->addStretch(1);
    _value->setMaxLines(1);
    _value->setEllipsis(true);
    _value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setObjectName(u"delayBadge"_s);

    // The texts run up to the badge, which keeps 6 pixels before the trailing circle.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(0);
    row->addWidget(iconBox);
    _iconGap = new QSpacerItem(12, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(_iconGap);
    row->addLayout(texts, 1);
    row->addWidget(_badge);
    _badgeGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(_badgeGap);
    row->addWidget(trailingBox);

    DerivedProviders& derived = _ref.derived();
    const auto follow = [this](const QObject* source, auto signal) {
        connect(static_cast<const HolderBase*>(source), signal, this, &ProxySelector::refresh);
    };
    follow(&derived.currentGroupsState(), &HolderBase::changed);
    follow(&_ref.app().groups, &HolderBase::changed);
    follow(&_ref.app().delayDataSource, &HolderBase::changed);
    follow(&_ref.database().profiles(), &HolderBase::changed);
    follow(&_ref.settings().currentProfileId, &HolderBase::changed);
    connect(&accountState(), &AccountState::subscriptionStatusChanged, this, &ProxySelector::refresh);
    connect(&theme(), &Theme::changed, this, &ProxySelector::restyle);
    connect(&windowMetrics(), &WindowMetrics::sizeChanged, this, &ProxySelector::restyle);
    onLocaleChanged(this, [this] {
        _caption->setText(l10n().nodeSelection());
        refresh();
    });
    restyle();
}

ProxySelector::~ProxySelector()
{
    if (_sheet)
        popRoute(_sheet);
}

bool ProxySelector::isNarrow() const
{
    const QWidget* w = window();
    const double width = windowMetrics().size().width() > 0 ? windowMetrics().size().width() : (w ? w->width() : 0);
    return width > 0 && width < narrowWidth;
}

ProxiesSheet* ProxySelector::sheet() const
{
    return static_cast<ProxiesSheet*>(_sheet.data());
}

QString ProxySelector::badgeText() const
{
    if (!_hasProxies || !_usable || !_proxy)
        return {};
    return delayBadgeText(_delay).value_or(QString());
}

void ProxySelector::refresh()
{
    const QList<Group> current = _ref.derived().currentGroupsState().value().value;
    QStringList names;
    for (const Group& group : current)
        names << group.name;
    const SubscriptionStatus status = accountState().subscriptionStatus();
    _usable = status.valid || !names.isEmpty() || _profiles.hasSubscriptionProfile();
    _group = selectorGroupName(names);

    const QList<Group> all = _ref.app().groups.value();
    const std::optional<Group> group = _group ? groupNamed(all, *_group) : std::nullopt;
    _hasProxies = group && !group->all.isEmpty();
    _proxy.reset();
    _delay.reset();
    _testUrl.clear();
    if (_hasProxies) {
        _proxy = _controller.getSelectedProxyName(*_group);
        _testUrl = group->testUrl.value_or(QString());
        if (_proxy && !_proxy->isEmpty()) {
            const std::optional<Profile> profile = _controller.currentProfile();
            const QMap<QString, QString> selected = profile ? profile->selectedMap : QMap<QString, QString> {};
            const SelectedProxyState real = computeRealSelectedProxyState(*_proxy, all, selected);
            _delay = delayOf(_ref.app().delayDataSource.value(), real,
                realTestUrlOf(_testUrl, _ref.settings().appSetting.value().testUrl));
        }
    }
    _text = proxySelectorText(_hasProxies, _usable, _proxy, status);
    _value->setText(_text);
    const QString badge = badgeText();
    _badge->setVisible(!badge.isEmpty());
    _badge->setText(badge);
    _badgeGap->changeSize(badge.isEmpty() ? 0 : 6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    setAccessibleName(l10n().nodeSelection() + u": "_s + _text);
    restyle();
}

void ProxySelector::restyle()
{
    const ColorScheme& scheme = colorScheme();
    const TextTheme& text = textTheme();
    const bool narrow = isNarrow();
    const int iconDiameter = narrow ? 36 : 40;
    _icon->setIconSize(narrow ? 20 : 22);
    _icon->setColor(_usable ? scheme.primary : withOpacity(scheme.onSurface, 0.5));
    _icon->parentWidget()->setFixedSize(iconDiameter, iconDiameter);
    _trailing->setIconSize(narrow ? 20 : 22);
    _trailing->setColor(_usable ? scheme.primary : withOpacity(scheme.onSurface, 0.3));
    if (auto* row = qobject_cast<QHBoxLayout*>(layout())) {
        row->setContentsMargins(12, narrow ? 4 : 5, 12, narrow ? 4 : 5);
        _iconGap->changeSize(narrow ? 10 : 12, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        row->invalidate();
    }
    _caption->setFont(selectorFont(text.bodySmall, narrow ? 11 : 13, QFont::Medium, 0.3));
    setTextColor(_caption, withOpacity(scheme.onSurface, 0.7));
    _value->setTextFont(selectorFont(text.bodyMedium, narrow ? 13 : 15, QFont::DemiBold, 0.1));
    _value->setColor(_usable ? scheme.primary : withOpacity(scheme.onSurface, 0.6));

    if (_delay && *_delay > 0) {
        _badge->setFont(selectorFont(text.labelSmall, narrow ? 10 : 11, QFont::DemiBold));
        _badge->setFixedHeight(narrow ? 20 : 22);
        _badge->setContentsMargins(6, 0, 6, 0);
        // The badge's sheet carries its own font; the theme's rules by variant would reset it.
        // Its colours are the scheme's status roles (delayBadgeColor).
        const QColor c = delayBadgeColor(*_delay);
        _badge->setStyleSheet(
            u"QLabel { color: %1; background: %2; border: 0.5px solid %3; border-radius: %4px; }"_s.arg(c.name(),
                withOpacity(c, 0.12).name(QColor::HexArgb), withOpacity(c, 0.3).name(QColor::HexArgb),
                QString::number(narrow ? 10 : 11)));
    }
    updateGeometry();
    update();
}

QSize ProxySelector::sizeHint() const
{
    const bool narrow = isNarrow();
    // The icon circle, the padding and the 1-pixel border.
    return { 320, (narrow ? 36 : 40) + 2 * (narrow ? 4 : 5) + 2 };
}

QSize ProxySelector::minimumSizeHint() const
{
    return { 160, sizeHint().height() };
}

void ProxySelector::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    const bool dark = scheme.isDark();
    const bool narrow = isNarrow();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(
        _usable ? tinted(scheme.primary, tints::accentOutline, dark) : withOpacity(scheme.outlineVariant, 0.2), 1));
    painter.setBrush(tinted(scheme.surfaceContainerLow, tints::track, dark));
    painter.drawRoundedRect(box, 10, 10);
    // The card's own ink: primary while it can be used, a fainter on-surface otherwise.
    if (_usable)
        paintStateLayer(painter, box, 10, scheme.primary, widgetState(this), { .hovered = 0.05, .focused = 0.1 });
    else
        paintStateLayer(painter, box, 10, scheme.onSurface, widgetState(this), { .hovered = 0.02, .focused = 0.05 });

    // The icon circle and the trailing circle sit behind their glyphs.
    const QWidget* iconBox = _icon->parentWidget();
    const QRectF iconRect = QRectF(iconBox->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(_usable ? withOpacity(scheme.primary, 0.3) : withOpacity(scheme.onSurfaceVariant, 0.2), 1));
    painter.setBrush(
        _usable ? tinted(scheme.primary, tints::iconWash, dark) : withOpacity(scheme.surfaceContainer, 0.5));
    painter.drawEllipse(iconRect);
    if (_usable) {
        const QRectF trailing = QRectF(_trailing->parentWidget()->geometry());
        const double d = std::min(trailing.width(), trailing.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(tinted(scheme.primary, tints::wash, dark));
        painter.drawEllipse(QRectF(trailing.center().x() - d / 2, trailing.center().y() - d / 2, d, d));
    }
    Q_UNUSED(narrow);
}

void ProxySelector::enterEvent(QEnterEvent* event)
{
    update();
    QWidget::enterEvent(event);
}

void ProxySelector::leaveEvent(QEvent* event)
{
    update();
    QWidget::leaveEvent(event);
}

void ProxySelector::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QWidget::mouseReleaseEvent(event);
}

void ProxySelector::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProxySelector::activate()
{
    if (_usable) {
        runDetached(showProxiesSheet(), u"proxiesSheet"_s);
        return;
    }
    const SubscriptionStatus status = accountState().subscriptionStatus();
    const QString text = status.message && !status.message->isEmpty() ? *status.message : l10n().planError();
    AppController* controller = &_controller;
    showSnackBar(this, text,
        SnackBarAction { l10n().buyPlan(),
            [controller] {
                if (controller->isBound())
                    controller->toPage(PageLabel::plans);
            } },
        std::chrono::seconds(3), fixedColors::red);
}

QCoro::Task<> ProxySelector::showProxiesSheet()
{
    const auto alive = guard(this);
    if (_sheet)
        co_return;
    auto* sheet = new ProxiesSheet(_ref, _controller, _tester, _profiles, isNarrow());
    _sheet = sheet;
    SheetProps props;
    props.isScrollControlled = true;
    auto shown = showModalBottomSheet(this, sheet, props);
    co_await std::move(shown);
    if (!alive)
        co_return;
    _sheet = nullptr;
}

// ---- the sheet ---------------------------------------------------------------------------

ProxiesSheet::ProxiesSheet(ProviderContainer& ref, AppController& controller, DelayTester& tester,
    SubscriptionProfiles& profiles, bool narrow, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _controller(controller)
    , _tester(tester)
    , _profiles(profiles)
    , _narrow(narrow)
    , _actions(new ActionRunner(this))
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    _divider = new SurfaceBox(colorRole(&ColorScheme::onSurface, 0.1), 0);
    _divider->setFixedHeight(1);
    column->addWidget(_divider);
    _tabs = destinations().open(this, ProxyGroupTabsDestination { &_ref, &_controller, &_tester });
    if (_tabs)
        column->addWidget(_tabs, 1);
    else
        column->addStretch(1);

    _statusBar = new QWidget;
    _statusBar->setObjectName(u"statusBar"_s);
    _statusBar->setAttribute(Qt::WA_StyledBackground, true);
    auto* status = new QHBoxLayout(_statusBar);
    status->setContentsMargins(16, 12, 16, 12);
    status->setSpacing(12);
    _statusIcon = new StatusGlyph;
    _statusText = new QLabel;
    _statusText->setWordWrap(true);
    status->addWidget(_statusIcon, 0, Qt::AlignVCenter);
    status->addWidget(_statusText, 1);
    // The bar grows in, shrinks away and follows its text's height, over 200 ms.
    _statusBox = new AnimatedHeightBox(_statusBar, 200, Curves::easeInOut, false);
    _statusBox->setObjectName(u"statusBox"_s);
    column->addWidget(_statusBox);

    connect(&theme(), &Theme::changed, this, &ProxiesSheet::restyle);
    connect(&_ref.derived().proxiesTabControllerState(), &HolderBase::changed, this, &ProxiesSheet::watchSelection);
    connect(&_ref.derived().currentGroupsState(), &HolderBase::changed, this, &ProxiesSheet::watchSelection);
    watchSelection();
    restyle();
}

QWidget* ProxiesSheet::compactButton(char32_t icon, QLabel** label, std::function<void()> onPressed)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* circle = new Circle;
    const int pad = _narrow ? 10 : 12;
    const int glyph = _narrow ? 18 : 20;
    circle->setFixedSize(glyph + 2 * pad, glyph + 2 * pad);
    auto* button = new IconButton(icon, QString(), std::move(onPressed), circle);
    button->setGlyphSize(glyph);
    button->setGeometry(0, 0, circle->width(), circle->height());
    _compactCircles << circle;
    column->addWidget(circle, 0, Qt::AlignHCenter);
    *label = new QLabel;
    (*label)->setAlignment(Qt::AlignCenter);
    column->addWidget(*label, 0, Qt::AlignHCenter);
    return box;
}

QWidget* ProxiesSheet::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(u"sheetHeader"_s);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    _handle = new QWidget;
    _handle->setFixedSize(40, 5);
    _handle->setProperty("variant", u"sheetHandle"_s);
    _handle->setCursor(Qt::SizeVerCursor);
    column->addWidget(_handle, 0, Qt::AlignHCenter);
    // Dragging the header resizes the sheet.
    auto* drag = new VerticalDrag(header);
    connect(drag, &VerticalDrag::started, this, [this] {
        _dragTravel = 0;
        _dragStartExtent = _extent;
    });
    connect(drag, &VerticalDrag::moved, this, [this](double delta) {
        QWidget* host = parentWidget();
        if (!host)
            return;
        _dragTravel -= delta;
        const double extent = std::clamp(_dragStartExtent + _dragTravel / std::max(host->height(), 1), minExtent, 0.95);
        placeForExtent(extent);
        // Pulled down to half the window: the sheet goes.
        if (extent <= minExtent)
            popRoute(this);
    });
    connect(drag, &VerticalDrag::ended, this, [this] {
        if (parentWidget())
            settleAfterDrag();
    });
    header->setCursor(Qt::ArrowCursor);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(_narrow ? 16 : 20, _narrow ? 4 : 8, _narrow ? 8 : 12, _narrow ? 8 : 12);
    row->setSpacing(0);
    auto* titleCircle = new Circle;
    titleCircle->setObjectName(u"titleCircle"_s);
    const int titleGlyph = _narrow ? 20 : 24;
    titleCircle->setFixedSize(titleGlyph + 16, titleGlyph + 16);
    _titleIcon = new IconView(Icons::hub, titleGlyph, titleCircle);
    _titleIcon->setGeometry(8, 8, titleGlyph, titleGlyph);
    row->addWidget(titleCircle, 0, Qt::AlignVCenter);
    row->addSpacing(_narrow ? 10 : 12);
    _title = new QLabel;
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_title, 1, Qt::AlignVCenter);

    const auto self = QPointer<ProxiesSheet>(this);
    row->addWidget(compactButton(Icons::syncRenew, &_renewLabel, [self] {
        if (self)
            runDetached(self->renewSubscription(), u"renewSubscription"_s);
    }));
    row->addSpacing(_narrow ? 6 : 8);
    row->addWidget(compactButton(Icons::networkPing, &_testLabel, [self] {
        if (self)
            runDetached(self->latencyTest(), u"latencyTest"_s);
    }));
    row->addSpacing(_narrow ? 6 : 8);
    auto* closeCircle = new Circle;
    const int closeSize = _narrow ? 36 : 42;
    closeCircle->setFixedSize(closeSize, closeSize);
    auto* close = new IconButton(
        Icons::close, MaterialTexts::close(),
        [self] {
            if (self)
                popRoute(self);
        },
        closeCircle);
    close->setGlyphSize(_narrow ? 20 : 22);
    close->setGeometry(0, 0, closeSize, closeSize);
    _closeCircle = closeCircle;
    row->addWidget(closeCircle, 0, Qt::AlignTop);
    column->addLayout(row);

    onLocaleChanged(this, [this] {
        _title->setText(l10n().nodeSelection());
        _renewLabel->setText(l10n().renewSubscription());
        _testLabel->setText(l10n().latencyTest());
        _renewLabel->parentWidget()->setToolTip(l10n().renewSubscription());
        // The round buttons are read out by the texts under them.
        for (QLabel* label : { _renewLabel, _testLabel }) {
            if (auto* button = label->parentWidget()->findChild<IconButton*>())
                button->setAccessibleName(label->text());
        }
    });
    return header;
}

void ProxiesSheet::restyle()
{
    const ColorScheme& scheme = colorScheme();
    const TextTheme& text = textTheme();
    const bool dark = scheme.isDark();
    _title->setFont(selectorFont(text.titleLarge, _narrow ? 18 : 20, QFont::DemiBold));
    setTextColor(_title, scheme.onSurface);
    _titleIcon->setColor(scheme.primary);
    static_cast<Circle*>(_titleIcon->parentWidget())->setFill(tinted(scheme.primary, tints::mediumWash, dark));
    for (QWidget* circle : std::as_const(_compactCircles)) {
        static_cast<Circle*>(circle)->setFill(tinted(scheme.primary, tints::wash, dark));
        if (auto* button = circle->findChild<IconButton*>())
            button->setColor(scheme.primary);
    }
    for (QLabel* label : { _renewLabel, _testLabel }) {
        label->setFont(selectorFont(text.labelSmall, _narrow ? 10 : 11, QFont::DemiBold));
        setTextColor(label, scheme.primary);
    }
    static_cast<Circle*>(_closeCircle)->setFill(withOpacity(scheme.surfaceContainerHighest, 0.3));
    if (auto* close = _closeCircle->findChild<IconButton*>())
        close->setColor(withOpacity(scheme.onSurface, 0.7));
    setMessage(_message);
    update();
}

void ProxiesSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF box = QRectF(rect());
    shape.addRoundedRect(box.adjusted(0, 0, 0, 24), 24, 24);
    painter.fillPath(shape, colorScheme().surface);
}

void ProxiesSheet::setMessage(std::optional<MessageData> message)
{
    _message = message;
    if (!message) {
        _statusBox->setOpen(false);
        Q_EMIT messageChanged();
        return;
    }
    const MessageStyle style = messageStyle(message->kind);
    static_cast<StatusGlyph*>(_statusIcon)->set(message->kind);
    _statusText->setText(message->text);
    _statusText->setFont(selectorFont(textTheme().bodyMedium, 14, QFont::Medium));
    setTextColor(_statusText, style.color);
    setStyleProperty(_statusBar, "variant", style.variant);
    _statusBox->setOpen(true);
    Q_EMIT messageChanged();
}

int ProxiesSheet::heightForWidth(int) const
{
    const QWidget* host = parentWidget();
    const int height = host ? host->height() : 800;
    return int(height * _extent);
}

QSize ProxiesSheet::sizeHint() const
{
    return { 640, heightForWidth(640) };
}

void ProxiesSheet::placeForExtent(double extent)
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    _extent = extent;
    const int h = heightForWidth(width());
    setGeometry(x(), host->height() - h, width(), h);
}

void ProxiesSheet::settleAfterDrag()
{
    // It snaps to a half, most or nearly all of the window; snapping to half closes it.
    double snapped = minExtent;
    for (double stop : { 0.85, 0.95 }) {
        if (std::abs(_extent - stop) < std::abs(_extent - snapped))
            snapped = stop;
    }
    placeForExtent(snapped);
    if (snapped <= minExtent)
        popRoute(this);
}

void ProxiesSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_scrolled)
        return;
    // Once the grid is laid out: scroll it to the selected proxy.
    QTimer::singleShot(0, this, [self = QPointer<ProxiesSheet>(this)] {
        if (!self || self->_scrolled || !self->_tabs)
            return;
        self->_scrolled = true;
        self->_tabs->scrollToGroupSelected();
    });
}

QCoro::Task<> ProxiesSheet::latencyTest()
{
    if (!_tabs)
        co_return;
    setMessage(MessageData { l10n().testingNodeLatency(), MessageData::progress });
    ActionFailure failure
        = ActionFailure::inPlace([](const QString&) { return l10n().latencyTest() + u" "_s + l10n().loadingFailed(); },
            [this](const QString& text) {
                setMessage(MessageData { text, MessageData::error });
            });
    failure.log = u"latency test failed: "_s;
    auto run = _actions->run(_tabs->delayTestCurrentGroup(), std::move(failure));
    const bool tested = co_await std::move(run);
    if (tested)
        setMessage(MessageData { l10n().nodeTestCompleted(), MessageData::success });
}

QCoro::Task<> ProxiesSheet::renewSubscription()
{
    setMessage(MessageData { l10n().updateNodeSubscription(), MessageData::progress });
    const QPointer<ProxiesSheet> self(this);
    std::function<void(MessageData)> report = [self](MessageData message) {
        if (self)
            self->setMessage(std::move(message));
    };
    std::function<bool()> isValid = [self] { return !self.isNull(); };
    ActionFailure failure = ActionFailure::inPlace([](const QString&) { return l10n().updateNodeSubscriptionError(); },
        [this](const QString& text) {
            setMessage(MessageData { text, MessageData::error });
        });
    failure.log = u"subscription update failed: "_s;
    auto run
        = _actions->run(_profiles.smartImportOrUpdateConfig(std::move(report), std::move(isValid)), std::move(failure));
    co_await std::move(run);
}

void ProxiesSheet::watchSelection()
{
    const auto tabState = _ref.derived().proxiesTabControllerState().value();
    const std::optional<QString> group = tabState.b;
    const bool hasGroups = !_ref.derived().currentGroupsState().value().value.isEmpty();
    QObject::disconnect(_selectionWatch);
    if (!group || !hasGroups)
        return;
    if (group != _seenGroup) {
        // Switching tabs is not a choice: remember what that group shows now.
        _seenGroup = group;
        _seenProxy = _chosen.contains(*group) ? std::optional(_chosen.value(*group))
                                              : _controller.getSelectedProxyName(*group);
    }
    _selectionWatch = connect(
        &_ref.derived().getSelectedProxyName(*group), &HolderBase::changed, this, &ProxiesSheet::onSelectionChanged);
}

void ProxiesSheet::onSelectionChanged()
{
    if (_processing || !_seenGroup)
        return;
    const std::optional<QString> name = _ref.derived().getSelectedProxyName(*_seenGroup).value();
    if (!name || name->isEmpty() || name == _seenProxy)
        return;
    _processing = true;
    _seenProxy = name;
    _chosen.insert(*_seenGroup, *name);
    QTimer::singleShot(0, this, [self = QPointer<ProxiesSheet>(this)] {
        if (!self)
            return;
        self->_processing = false;
        QTimer::singleShot(200, self, [self] {
            if (self)
                popRoute(self);
        });
    });
}

} // namespace karvo

#include "moc_proxy_selector.cpp"
