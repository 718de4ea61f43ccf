#include "ui/views/dashboard/quick_connect.h"

#include <cmath>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/subscription_profiles.h"
#include "l10n/app_localizations.h"
#include "providers/derived_providers.h"
#include "providers/provider_container.h"
#include "service/account_state.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/views/dashboard/proxy_selector.h"
#include "ui/views/dashboard/user_subscription_card.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/context_ext.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/row_hover.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr std::chrono::milliseconds quickConnectDebounce { 300 };

QString modeText(Mode mode)
{
    const AppLocalizations& l = l10n();
    switch (mode) {
    case Mode::rule:
        return l.rule();
    case Mode::global:
        return l.global();
    case Mode::direct:
        return l.direct();
    }
    return {};
}

bool hasSubscriptionProfile(const QList<Profile>& profiles)
{
    const std::optional<Profile> profile = getProfile(profiles, SubscriptionProfiles::profileId);
    return profile && !profile->url.isEmpty();
}

} // namespace

void onQuickConnectTap(AppController& controller, bool running, const std::function<void(QString)>& notify)
{
    AppController* c = &controller;
    if (running) {
        controller.debouncer().call(
            FunctionTag::updateStatus, [c] { runDetached(c->updateStatus(false), u"updateStatus"_s); },
            quickConnectDebounce);
        return;
    }
    const SubscriptionStatus status = accountState().subscriptionStatus();
    if (!status.valid) {
        if (notify)
            notify(status.messageOrNoPlan());
        return;
    }
    if (!controller.ref().settings().networkSetting.value().systemProxy)
        controller.updateSystemProxy();
    controller.debouncer().call(
        FunctionTag::updateStatus, [c] { runDetached(c->updateStatus(true), u"updateStatus"_s); },
        quickConnectDebounce);
}

// ---- ModeSwitch --------------------------------------------------------------------------

ModeSwitch::ModeSwitch(bool wide, QWidget* parent)
    : QWidget(parent)
    , _wide(wide)
    , _hover(new PartHover(this, [this](QPoint point) { return segmentRect(0).contains(point) ? 0 : 1; }))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
    onLocaleChanged(this, [this] {
        updateGeometry();
        update();
        describe();
    });
}

void ModeSwitch::describe()
{
    // Read out as the outbound mode, with the segment under the keyboard and whether it is on.
    const Mode focused = _focused == 0 ? Mode::rule : Mode::global;
    setAccessibleName(l10n().outboundMode());
    setAccessibleDescription(
        modeText(focused) + (focused == _mode ? QStringLiteral(", ") + l10n().selected() : QString()));
}

void ModeSwitch::setMode(Mode mode)
{
    // Asked again on every refresh of the controls (each second while connected): the same
    // mode neither repaints nor moves the keyboard's segment.
    if (mode == _mode)
        return;
    _mode = mode;
    if (mode == Mode::global)
        _focused = 1;
    else if (mode == Mode::rule)
        _focused = 0;
    describe();
    update();
}

void ModeSwitch::setWide(bool wide)
{
    if (wide == _wide)
        return;
    _wide = wide;
    updateGeometry();
    update();
}

QRect ModeSwitch::segmentRect(int index) const
{
    const int half = width() / 2;
    return index == 0 ? QRect(0, 0, half, height()) : QRect(half, 0, width() - half, height());
}

QSize ModeSwitch::sizeHint() const
{
    const QFontMetrics metrics(textTheme().labelLarge);
    const int side = _wide ? 22 : 18;
    const int segment = std::max(metrics.horizontalAdvance(l10n().rule()), metrics.horizontalAdvance(l10n().global()))
        + 18 + 8 + 2 * side;
    return { 2 * segment, std::max(metrics.height(), 18) + 20 };
}

QSize ModeSwitch::minimumSizeHint() const
{
    return { 160, sizeHint().height() };
}

void ModeSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, 12, 12);
    painter.fillPath(outline, tinted(scheme.surfaceContainerHighest, tints::panel));
    painter.setClipPath(outline);

    const Mode modes[] = { Mode::rule, Mode::global };
    const char32_t icons[] = { Icons::autoMode, Icons::public_ };
    const QFont font = textTheme().labelLarge;
    for (int i = 0; i < 2; ++i) {
        const QRectF segment = QRectF(segmentRect(i));
        const bool selected = _mode == modes[i];
        if (selected)
            painter.fillRect(segment, scheme.secondary);
        const QColor foreground = selected ? scheme.onSecondary : scheme.onSurfaceVariant;
        paintStateLayer(painter, segment, 0, scheme.onSurfaceVariant, { .hovered = _hover->isOver(i) && !selected });
        // The segment under the keyboard takes the secondary colour's stronger veil.
        paintStateLayer(
            painter, segment, 0, scheme.secondary, { .focused = hasFocus() && _focused == i }, { .focused = 0.24 });
        const QString label = modeText(modes[i]);
        const QFontMetrics metrics(font);
        const int available = int(segment.width()) - 18 - 8 - 16;
        const QString shown = metrics.elidedText(label, Qt::ElideRight, std::max(available, 0));
        const double contentWidth = 18 + 8 + metrics.horizontalAdvance(shown);
        const double left = segment.center().x() - contentWidth / 2;
        paintIcon(painter, QRectF(left, segment.center().y() - 9, 18, 18), icons[i], foreground);
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(
            QRectF(left + 26, segment.top(), contentWidth, segment.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    painter.setClipping(false);
    // The outside border and the line between the two segments.
    const QColor border = withOpacity(scheme.outlineVariant, 0.25);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 12, 12);
    painter.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
}

void ModeSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    choose(segmentRect(0).contains(event->position().toPoint()) ? Mode::rule : Mode::global);
}

void ModeSwitch::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        _focused = 1 - _focused;
        describe();
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(_focused == 0 ? Mode::rule : Mode::global);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ModeSwitch::choose(Mode mode)
{
    if (mode == _mode)
        return;
    Q_EMIT modeChosen(mode);
}

// ---- QuickConnectButton ------------------------------------------------------------------

QuickConnectButton::QuickConnectButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
    onLocaleChanged(this, [this] { setRunning(_running); });
}

void QuickConnectButton::setRunning(bool running)
{
    const QString label = running ? l10n().connected() : l10n().openConnect();
    if (running == _running && label == text())
        return;
    _running = running;
    setText(label);
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize QuickConnectButton::sizeHint() const
{
    QFont font = textTheme().titleMedium;
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    return { metrics.horizontalAdvance(text()) + 22 + 10 + 48, std::max(metrics.height(), 22) + 36 };
}

QSize QuickConnectButton::minimumSizeHint() const
{
    return { 140, sizeHint().height() };
}

void QuickConnectButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primary);
    painter.drawRoundedRect(box, 10, 10);
    paintStateLayer(painter, box, 10, scheme.onPrimary, widgetState(this), { .focused = 0.24 });
    QFont font = textTheme().titleMedium;
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QString label = metrics.elidedText(text(), Qt::ElideRight, std::max(int(box.width()) - 22 - 10 - 32, 0));
    const double contentWidth = 22 + 10 + metrics.horizontalAdvance(label);
    const double left = box.center().x() - contentWidth / 2;
    paintIcon(painter, QRectF(left, box.center().y() - 11, 22, 22), _running ? Icons::bolt : Icons::powerSettingsNew,
        scheme.onPrimary);
    painter.setFont(font);
    painter.setPen(scheme.onPrimary);
    painter.drawText(QRectF(left + 32, box.top(), contentWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

// ---- DashboardControls -------------------------------------------------------------------

DashboardControls::DashboardControls(bool wide, QWidget* parent)
    : DashboardControls(
        appController().ref(), appController(), new UserSubscriptionCard, new ProxySelector, wide, parent)
{ }

DashboardControls::DashboardControls(ProviderContainer& ref, AppController& controller, UserSubscriptionCard* card,
    ProxySelector* selector, bool wide, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _controller(controller)
    , _card(card)
    , _selector(selector)
    , _mode(new ModeSwitch(wide))
    , _connect(new QuickConnectButton)
{
    AppController* c = &controller;
    _onTap = [c](bool running) {
        onQuickConnectTap(*c, running, [c](const QString& text) { c->state().showNotifier(text); });
    };
    constexpr int gap = 6;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto divider = [] {
        auto* line = new SurfaceBox(
            [](const ColorScheme& s) { return tinted(s.outlineVariant, tints::divider, s.isDark()); }, 0);
        line->setFixedHeight(1);
        return line;
    };
    column->addSpacing(2);
    column->addWidget(_card);
    column->addSpacing(gap);
    column->addWidget(divider());
    column->addSpacing(gap);
    auto* selectorBox = new QWidget;
    auto* selectorPad = new QVBoxLayout(selectorBox);
    selectorPad->setContentsMargins(0, 2, 0, 2);
    selectorPad->addWidget(_selector);
    column->addWidget(selectorBox);

    auto* controls = new QWidget;
    auto* controlColumn = new QVBoxLayout(controls);
    controlColumn->setContentsMargins(0, gap, 0, 0);
    controlColumn->setSpacing(0);
    controlColumn->addWidget(divider());
    controlColumn->addSpacing(gap);
    auto* modeBox = new QWidget;
    auto* modePad = new QVBoxLayout(modeBox);
    modePad->setContentsMargins(0, 2, 0, 2);
    modePad->addWidget(_mode);
    controlColumn->addWidget(modeBox);
    controlColumn->addSpacing(gap);
    controlColumn->addWidget(divider());
    controlColumn->addSpacing(gap);
    controlColumn->addWidget(_connect);
    _controls << controls;
    column->addWidget(controls);

    connect(_mode, &ModeSwitch::modeChosen, this, [c](Mode mode) { c->changeMode(mode); });
    connect(_connect, &QAbstractButton::clicked, this, [this] {
        if (_onTap)
            _onTap(_connect->isRunning());
    });
    for (const HolderBase* holder : std::initializer_list<const HolderBase*> { &_ref.settings().patchClashConfig,
             &_ref.database().profiles(), &_ref.derived().currentGroupsState(), &_ref.app().runTime }) {
        connect(holder, &HolderBase::changed, this, &DashboardControls::refresh);
    }
    connect(&accountState(), &AccountState::subscriptionStatusChanged, this, &DashboardControls::refresh);
    refresh();
}

void DashboardControls::setWide(bool wide)
{
    _mode->setWide(wide);
}

void DashboardControls::refresh()
{
    _mode->setMode(_ref.settings().patchClashConfig.value().mode);
    _connect->setRunning(_ref.app().runTime.value().has_value());
    _controlsShown = accountState().subscriptionStatus().valid
        || !_ref.derived().currentGroupsState().value().value.isEmpty()
        || hasSubscriptionProfile(_ref.database().profiles().value());
    for (QWidget* w : std::as_const(_controls))
        w->setVisible(_controlsShown);
}

// ---- OutboundModeCard --------------------------------------------------------------------

OutboundModeCard::OutboundModeCard(QWidget* parent)
    : OutboundModeCard(appController().ref(), appController(), parent)
{ }

OutboundModeCard::OutboundModeCard(ProviderContainer& ref, AppController& controller, QWidget* parent)
    : QWidget(parent)
    , _ref(ref)
    , _controller(controller)
{
    setFixedHeight(int(getWidgetHeight(2, theme().textScale())));
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 12, 0, 12);
    rows->setSpacing(0);
    for (Mode mode : { Mode::rule, Mode::global, Mode::direct }) {
        AppController* c = &_controller;
        auto* item = new ListItem(modeText(mode), RadioDelegate { false, [c, mode] { c->changeMode(mode); } });
        // 12 before the radio and 16 after the title, scaled with the text; the three rows share
        // the height.
        item->setPadding(QMargins(int(std::lround(theme().ap(12))), 0, int(std::lround(theme().ap(16))), 0));
        item->setMinVerticalPadding(0);
        item->setHorizontalTitleGap(8);
        // The card and its rows show no hover, press or focus veil.
        item->setStateOpacities(noStateLayer);
        _rows << item;
        rows->addWidget(item, 1);
    }
    auto* card = new CommonCard(body);
    card->setRadius(14);
    card->setOnPressed([] {});
    card->setStateOpacities(noStateLayer);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    onLocaleChanged(this, [this, card] {
        card->setInfo(Info { l10n().outboundMode(), Icons::altRoute });
        const Mode modes[] = { Mode::rule, Mode::global, Mode::direct };
        for (int i = 0; i < _rows.size(); ++i)
            _rows[i]->setTitleText(modeText(modes[i]));
    });
    connect(&_ref.settings().patchClashConfig, &HolderBase::changed, this, &OutboundModeCard::refresh);
    connect(&theme(), &Theme::changed, this, [this] { setFixedHeight(int(getWidgetHeight(2, theme().textScale()))); });
    refresh();
}

ListItem* OutboundModeCard::row(Mode mode) const
{
    return _rows.value(int(mode));
}

void OutboundModeCard::refresh()
{
    const Mode current = _ref.settings().patchClashConfig.value().mode;
    const Mode modes[] = { Mode::rule, Mode::global, Mode::direct };
    for (int i = 0; i < _rows.size(); ++i) {
        AppController* c = &_controller;
        const Mode mode = modes[i];
        _rows[i]->setDelegate(RadioDelegate { current == mode, [c, mode] { c->changeMode(mode); } });
    }
}

} // namespace karvo

#include "moc_quick_connect.cpp"
