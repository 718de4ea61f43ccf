#include "ui/views/dashboard/user_subscription_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "common/future_ext.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/open_plan_detail.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

QFont cardFont(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

// ---- TintChip ----------------------------------------------------------------------------

TintChip::TintChip(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TintChip::setText(const QString& text)
{
    _text = text;
    updateGeometry();
    update();
}

void TintChip::setColor(const QColor& color)
{
    _color = color;
    update();
}

QSize TintChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(_text) + 12, metrics.height() + 4 };
}

void TintChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tinted(_color, tints::accentWash));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setPen(_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, _text);
}

// ---- SubscriptionActionButton -----------------------------------------------------------

SubscriptionActionButton::SubscriptionActionButton(QWidget* parent)
    : QAbstractButton(parent)
    , _press(new AnimationController(150, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_press, &AnimationController::valueChanged, this, [this] { update(); });
}

double SubscriptionActionButton::scale() const
{
    // Down to 95 % along the ease-in-out curve, and back along the same curve.
    return 1.0 - 0.05 * Curves::easeInOut.transform(_press->value());
}

void SubscriptionActionButton::setButton(const SubscriptionButton& button)
{
    _button = button;
    setText(button.label);
    setAccessibleName(button.label);
    updateGeometry();
    update();
}

QSize SubscriptionActionButton::sizeHint() const
{
    QFont font = cardFont(textTheme().labelLarge, 14, QFont::DemiBold);
    const QFontMetrics metrics(font);
    return { metrics.horizontalAdvance(text()) + 16 + 8 + 48, std::max(metrics.height(), 16) + 2 * 10 };
}

QSize SubscriptionActionButton::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

bool SubscriptionActionButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        _press->forward();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
    case QEvent::FocusOut:
        if (_press->value() > 0 || _press->isAnimating())
            _press->reverse();
        break;
    case QEvent::Enter:
    case QEvent::FocusIn:
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void SubscriptionActionButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    const QColor background = _button.urgent ? scheme.errorContainer : scheme.primaryContainer;
    const QColor foreground = _button.urgent ? scheme.onErrorContainer : scheme.onPrimaryContainer;
    const QColor shadow = withOpacity(_button.urgent ? scheme.error : scheme.primary, 0.3);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double scale = this->scale();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    // A soft tinted shadow stands in for elevation 2.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(shadow, 0.6));
    painter.drawRoundedRect(box.translated(0, 2), 14, 14);
    painter.setBrush(background);
    painter.drawRoundedRect(box, 14, 14);
    paintStateLayer(painter, box, 14, foreground, widgetState(this));

    QFont font = cardFont(textTheme().labelLarge, 14, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    const QFontMetrics metrics(font);
    const int iconSize = 16;
    const int gap = 8;
    const int available = int(box.width()) - 32 - iconSize - gap;
    const QString label = metrics.elidedText(text(), Qt::ElideRight, std::max(available, 0));
    const int contentWidth = iconSize + gap + metrics.horizontalAdvance(label);
    const double left = box.center().x() - contentWidth / 2.0;
    paintIcon(painter, QRectF(left, box.center().y() - iconSize / 2.0, iconSize, iconSize), _button.icon, foreground,
        layoutDirection());
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(
        QRectF(left + iconSize + gap, box.top(), contentWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

// ---- SubscriptionRetryButton -------------------------------------------------------------

namespace {
constexpr int retryGlyph = 18;
constexpr int retryGap = 8;
QFont retryFont()
{
    return cardFont(textTheme().labelLarge, 14, QFont::DemiBold);
}
} // namespace

SubscriptionRetryButton::SubscriptionRetryButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize SubscriptionRetryButton::sizeHint() const
{
    const QFontMetrics metrics(retryFont());
    // 16 by 8 of padding, and room below for the shadow (1 down, soft over 4).
    return { 16 + retryGlyph + retryGap + metrics.horizontalAdvance(text()) + 16,
        8 + std::max(retryGlyph, metrics.height()) + 8 + 4 };
}

void SubscriptionRetryButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 0, -2, -4);
    const QColor shadow = shadowColor(scheme);
    painter.setPen(Qt::NoPen);
    // A soft shadow 1 down, faded over about 4 pixels.
    for (int i = 2; i >= 1; --i) {
        painter.setBrush(withOpacity(shadow, 0.2 / 2));
        painter.drawRoundedRect(box.adjusted(-i, -i + 1, i, i + 1), 8 + i, 8 + i);
    }
    painter.setBrush(scheme.surface);
    painter.drawRoundedRect(box, 8, 8);
    paintStateLayer(painter, box, 8, scheme.primary, widgetState(this));
    const QFont font = retryFont();
    const QFontMetrics metrics(font);
    const double contentWidth = retryGlyph + retryGap + metrics.horizontalAdvance(text());
    const double left = box.center().x() - contentWidth / 2;
    paintIcon(painter, QRectF(left, box.center().y() - retryGlyph / 2.0, retryGlyph, retryGlyph), Icons::refresh,
        scheme.primary);
    painter.setFont(font);
    painter.setPen(scheme.primary);
    painter.drawText(QRectF(left + retryGlyph + retryGap, box.top(), contentWidth, box.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- UserSubscriptionCard ----------------------------------------------------------------

UserSubscriptionCard::UserSubscriptionCard(QWidget* parent)
    : UserSubscriptionCard(
        apiService(), [] { return QDateTime::currentDateTime(); }, parent)
{ }

UserSubscriptionCard::UserSubscriptionCard(ApiService& api, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent)
    , _api(api)
    , _now(std::move(now))
    , _loads(new ActionRunner(this))
    , _pages(new QStackedLayout(this))
{
    _openPlans = [] {
        if (appController().isBound())
            appController().toPage(PageLabel::plans);
    };
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // Loading: a spinner over "Loading..." in a 100-pixel box.
    auto* loading = new QWidget;
    loading->setFixedHeight(100);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setAlignment(Qt::AlignCenter);
    loadingColumn->setSpacing(16);
    _spinner = new CircularProgressIndicator(36, 3);
    loadingColumn->addWidget(_spinner, 0, Qt::AlignHCenter);
    _loadingText = new QLabel;
    _loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(_loadingText);

    // Error: an icon, the text and a retry button.
    auto* error = new QWidget;
    auto* errorColumn = new QVBoxLayout(error);
    errorColumn->setContentsMargins(8, 6, 8, 6);
    errorColumn->setSpacing(0);
    errorColumn->setAlignment(Qt::AlignCenter);
    _errorIcon = new IconView(Icons::errorOutline, 32);
    errorColumn->addWidget(_errorIcon, 0, Qt::AlignHCenter);
    errorColumn->addSpacing(8);
    _errorText = new QLabel;
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setWordWrap(true);
    errorColumn->addWidget(_errorText);
    errorColumn->addSpacing(12);
    auto* retry = new SubscriptionRetryButton;
    connect(retry, &QAbstractButton::clicked, this, [this] { runDetached(fetchData(), u"fetchData"_s); });
    _retry = retry;
    errorColumn->addWidget(_retry, 0, Qt::AlignHCenter);

    // Data.
    auto* data = new QWidget;
    auto* column = new QVBoxLayout(data);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    _expiryIcon = new IconView(Icons::event, 12);
    _expiryLabel = new QLabel;
    _chip = new TintChip;
    _usageIcon = new IconView(Icons::dataUsageDetail, 12);
    _usageCaption = new QLabel;
    _usage = new QLabel;
    // The captions give way first when the row is narrow; the two groups sit at the ends.
    _expiryLabel->setMinimumWidth(1);
    _usageCaption->setMinimumWidth(1);
    top->addWidget(_expiryIcon);
    top->addWidget(_expiryLabel);
    top->addWidget(_chip);
    top->addStretch(1);
    top->addSpacing(8);
    top->addWidget(_usageIcon);
    top->addWidget(_usageCaption);
    top->addWidget(_usage);
    column->addLayout(top);
    column->addSpacing(4);
    _bar = new UsageBar(4, 2, UsageBar::Fill::clipped);
    column->addWidget(_bar);
    _resetRow = new QWidget;
    auto* resetLine = new QHBoxLayout(_resetRow);
    resetLine->setContentsMargins(0, 2, 0, 0);
    resetLine->setSpacing(4);
    _resetIcon = new IconView(Icons::update, 10);
    _reset = new QLabel;
    resetLine->addWidget(_resetIcon);
    resetLine->addWidget(_reset, 1);
    column->addWidget(_resetRow);
    _actionGap = new QWidget;
    _actionGap->setFixedHeight(4);
    column->addWidget(_actionGap);
    _action = new SubscriptionActionButton;
    connect(_action, &QAbstractButton::clicked, this, &UserSubscriptionCard::onAction);
    column->addWidget(_action);

    _pages->addWidget(loading);
    _pages->addWidget(error);
    _pages->addWidget(data);

    onLocaleChanged(this, [this, retry] {
        _loadingText->setText(l10n().loading());
        _errorText->setText(l10n().loadUserInfoFailed());
        retry->setText(l10n().retry());
        _expiryLabel->setText(l10n().expirationTime());
        _usageCaption->setText(l10n().alreadyTraffic());
        render();
    });
    connect(&theme(), &Theme::changed, this, &UserSubscriptionCard::restyle);
    connect(&accountState(), &AccountState::paymentSucceeded, this,
        [this] { runDetached(refreshData(), u"refreshData"_s); });
    restyle();
    setState(State::loading);
    loadDataIfNeeded();
}

void UserSubscriptionCard::restyle()
{
    const ColorScheme& scheme = colorScheme();
    const TextTheme& text = textTheme();
    _loadingText->setFont(cardFont(text.bodyMedium, 14, QFont::Medium));
    setTextColor(_loadingText, scheme.onSurfaceVariant);
    _spinner->setColor(scheme.primary);
    _errorIcon->setColor(scheme.error);
    _errorText->setFont(cardFont(text.titleSmall, 14, QFont::DemiBold));
    setTextColor(_errorText, scheme.onErrorContainer);
    const QFont caption = cardFont(text.bodySmall, 11, QFont::Medium);
    for (QLabel* label : { _expiryLabel, _usageCaption }) {
        label->setFont(caption);
        setTextColor(label, scheme.onSurfaceVariant);
    }
    _expiryIcon->setColor(withOpacity(scheme.onSurfaceVariant, 0.7));
    _usageIcon->setColor(withOpacity(scheme.onSurfaceVariant, 0.7));
    _chip->setFont(cardFont(text.bodyMedium, 11, QFont::DemiBold));
    _usage->setFont(cardFont(text.bodyMedium, 11, QFont::DemiBold));
    _resetIcon->setColor(withOpacity(scheme.onSurfaceVariant, 0.6));
    _reset->setFont(cardFont(text.bodySmall, 10, QFont::Medium));
    setTextColor(_reset, withOpacity(scheme.onSurfaceVariant, 0.8));
    render();
}

void UserSubscriptionCard::setState(State state)
{
    _state = state;
    _pages->setCurrentIndex(int(state));
    updateGeometry();
}

void UserSubscriptionCard::render()
{
    _view = userSubscriptionView(_record, _now());
    const ColorScheme& scheme = colorScheme();
    _chip->setText(_view.expiryText);
    _chip->setColor(_view.expiryUrgent ? scheme.error : scheme.primary);
    const QColor usageColor = _view.usage == SubscriptionUsage::critical ? scheme.error
        : _view.usage == SubscriptionUsage::high                         ? fixedColors::orange600
                                                                         : scheme.primary;
    _usage->setText(_view.usageText);
    setTextColor(_usage, usageColor);
    _bar->setValue(_view.progress);
    _bar->setColors(usageColor, tints::usageTrack(scheme));
    _resetRow->setVisible(_view.resetText.has_value());
    _reset->setText(_view.resetText.value_or(QString()));
    _action->setVisible(_view.button.has_value());
    _actionGap->setVisible(_view.button.has_value());
    if (_view.button)
        _action->setButton(*_view.button);
}

void UserSubscriptionCard::showRecord(const std::optional<SubscribeInfo>& info)
{
    _record = info;
    render();
}

void UserSubscriptionCard::showSubscription(const std::optional<SubscribeInfo>& info)
{
    ++_generation;
    showRecord(info);
    setState(State::data);
}

void UserSubscriptionCard::loadDataIfNeeded()
{
    const AccountState& account = accountState();
    if (account.userInfo() && account.subscribeInfo()) {
        showRecord(account.subscribeInfo());
        setState(State::data);
        updateSubscriptionStatus();
        return;
    }
    runDetached(fetchData(), u"fetchData"_s);
}

QCoro::Task<> UserSubscriptionCard::refreshData()
{
    co_await fetchData();
}

QCoro::Task<> UserSubscriptionCard::fetchData(bool silent)
{
    const auto alive = guard(this);
    const int generation = ++_generation;
    if (!silent)
        setState(State::loading);
    auto refreshing = _loads->run(accountState().refresh(_api), ActionFailure::silent(u"subscription card: "_s));
    const std::optional<Account> account = co_await std::move(refreshing);
    // A newer load started meanwhile: it decides, this answer is older.
    if (!alive || generation != _generation)
        co_return;
    if (!account) {
        if (!silent)
            setState(State::error);
        co_return;
    }
    showRecord(account->subscribeInfo);
    if (!silent || _state != State::data)
        setState(State::data);
    updateSubscriptionStatus();
}

void UserSubscriptionCard::updateSubscriptionStatus()
{
    if (!_record)
        return;
    accountState().setSubscriptionStatus(subscriptionStatusOf(*_record, _now().toSecsSinceEpoch()));
}

void UserSubscriptionCard::onAction()
{
    if (!_view.button)
        return;
    if (_view.button->action == SubscriptionAction::buyPlan) {
        if (_openPlans)
            _openPlans();
        return;
    }
    runDetached(navigateToPlanDetail(_view.planId, _view.button->reset), u"planDetail"_s);
}

QCoro::Task<> UserSubscriptionCard::navigateToPlanDetail(qint64 planId, bool reset)
{
    PlanDetailFetch fetch;
    fetch.api = &_api;
    co_await openPlanDetail(this, planId, reset, fetch);
}

} // namespace karvo

#include "moc_user_subscription_card.cpp"
