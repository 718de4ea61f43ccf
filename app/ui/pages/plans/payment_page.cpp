#include "ui/pages/plans/payment_page.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/shell.h"
#include "l10n/app_localizations.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/common/links.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/plans/payment_dialogs.h"
#include "ui/pages/plans/plan_card.h"
#include "ui/pages/plans/plan_logic.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

// `ink` on the order card, darkened or lightened in its own hue until it reads as body text
// on the card (4.5 : 1): the card is the primary container, which some schemes make vivid or
// pale enough to swallow a primary, green or red value.
ColorRole onOrderCard(ColorRole ink)
{
    return [ink = std::move(ink)](const ColorScheme& s) {
        const QColor card = s.primaryContainer;
        QColor shade = ink(s).toHsl();
        const bool darken = relativeLuminance(card) > 0.18;
        for (int step = 0; step < 20 && contrastRatio(shade, card) < 4.5; ++step) {
            const double lightness = std::clamp(shade.lightnessF() + (darken ? -0.05 : 0.05), 0.0, 1.0);
            shade.setHslF(shade.hslHueF(), shade.hslSaturationF(), lightness);
        }
        return shade.toRgb();
    };
}

QWidget* infoRow(const QString& label, const QString& value, FontRole labelFont, ColorRole labelColor,
    FontRole valueFont, ColorRole valueColor, bool strike = false, const QString& name = {})
{
    auto* left = new ThemedLabel(label, std::move(labelFont), std::move(labelColor));
    left->setWordWrap(true);
    auto* right = new ThemedLabel(value, std::move(valueFont), std::move(valueColor));
    right->setStrikeOut(strike);
    right->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->setObjectName(name);
    return amountRow(left, right, 12);
}

// One payment method: icon, name, fee text, and the check mark when chosen.
class MethodCard : public QAbstractButton
{
public:
    MethodCard(const PaymentMethod& method, bool selected, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , _selected(selected)
    {
        setObjectName(u"method_"_s + QString::number(method.id));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Repainted as the pointer comes and goes: the hover tint.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(method.name);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(12);
        auto* icon = new NetworkImageView(method.icon.value_or(QString()), QSize(32, 32), Icons::payment);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto* name = new ThemedLabel(
            method.name, fontRole(&TextTheme::titleSmall, QFont::Bold), colorRole(&ColorScheme::onSurface));
        name->setElided(true);
        QList<QWidget*> texts { name };
        if (hasHandlingFee(method)) {
            auto* fee = new ThemedLabel(
                handlingFeeText(method), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurface, 0.7));
            fee->setObjectName(u"feeText"_s);
            texts.append(fee);
        }
        row->addWidget(columnOf(texts, 4), 1);
        if (selected) {
            auto* mark = new IconView(Icons::checkCircle, 24);
            mark->setColor(colorScheme().primary);
            row->addWidget(mark, 0, Qt::AlignVCenter);
        }
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& scheme = colorScheme();
        const double width = _selected ? 2 : 1;
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        QColor fill = _selected ? withOpacity(scheme.primaryContainer, 0.5) : scheme.surfaceContainerLow;
        painter.fillPath(path, fill);
        paintStateLayer(painter, path, scheme.onSurface, widgetState(this));
        painter.setPen(QPen(_selected ? scheme.primary : withOpacity(scheme.outline, 0.3), width));
        painter.drawPath(path);
        if (hasFocus()) {
            painter.setPen(QPen(scheme.primary, 2));
            painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 10, 10);
        }
    }

private:
    bool _selected;
};

} // namespace

PaymentPage::PaymentPage(
    QString tradeNo, std::optional<QString> couponCode, qint64 originalPrice, qint64 discountedPrice, QWidget* parent)
    : QWidget(parent)
    , _tradeNo(std::move(tradeNo))
    , _couponCode(std::move(couponCode))
    , _originalPrice(originalPrice)
    , _discountedPrice(discountedPrice)
    , _methods(new PageLoader(this))
    , _detail(new PageLoader(this))
    , _submit(new ActionRunner(this))
    , _checkout(new ActionRunner(this))
    , _leave(new ActionRunner(this))
    , _state(new LoadStateView)
{
    setObjectName(u"paymentPage"_s);
    auto* loaded = new QWidget;
    _loadedColumn = new QVBoxLayout(loaded);
    _loadedColumn->setContentsMargins(16, 16, 16, 16);
    _loadedColumn->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(loaded);
    _state->setDataWidget(scroll);
    // The page shows as soon as the payment methods have answered, with or without the order
    // detail; a failure of either shows. Later loads (a refresh, a method chosen while the
    // detail is missing) keep the page on screen; only Retry shows the spinner again. The
    // checkout's calls (pay, check, cancel) replace the page with the spinner while they run.
    _methods->setQuietReloads(true);
    _detail->setQuietReloads(true);
    _methods->setFailureText([](const QString& message) {
        return joinFailure(l10n().failedGetPaymentMethod(), u": "_s, withoutExceptionPrefix(message));
    });
    _detail->setFailureText([](const QString& message) {
        return joinFailure(l10n().failedGetOrderInfo(), u": "_s, withoutExceptionPrefix(message));
    });
    _methods->joinFailures(_detail);
    _methods->borrowLoadingFace(_checkout);
    _methods->bind(_state, [] { return false; });
    connect(_submit, &ActionRunner::busyChanged, this, [this](bool busy) {
        if (_payButton)
            _payButton->setBusy(busy);
    });
    _state->setPlainError();
    _state->setRetryIcon(0);
    _state->setOnRetry([this] {
        _methods->showLoading();
        runDetached(fetchOrderDetail(), u"order detail"_s);
        runDetached(fetchPaymentMethods(), u"payment methods"_s);
    });

    auto* refresh = new RefreshAction(_methods, [this] { runDetached(refreshData(), u"payment refresh"_s); });
    refresh->button()->setObjectName(u"paymentRefresh"_s);
    auto* scaffold = new CommonScaffold(QString(), _state, { refresh });
    // Only the loaded view asks before leaving: an order that waits for payment may be cancelled.
    auto* scope = new CommonPopScope(scaffold, [this](QWidget*) -> QCoro::Task<bool> {
        if (_state->state() != LoadState::data)
            co_return true;
        auto ask = handleBackPressed();
        co_return co_await std::move(ask);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    onLocaleChanged(this, [this, scaffold] {
        scaffold->setTitle(l10n().orderPayment());
        rebuildLoaded();
    });
    runDetached(fetchOrderDetail(), u"order detail"_s);
    runDetached(fetchPaymentMethods(), u"payment methods"_s);
}

QCoro::Task<> PaymentPage::fetchOrderDetail()
{
    auto load = _detail->load(
        apiService().fetchOrderDetail(_tradeNo), [this](OrderDetail detail) { _orderDetail = std::move(detail); });
    // Applied means the page is still there.
    const bool applied = co_await std::move(load);
    if (applied)
        rebuildLoaded();
}

QCoro::Task<> PaymentPage::fetchPaymentMethods()
{
    auto load = _methods->load(apiService().fetchPaymentMethods(), [this](QList<PaymentMethod> methods) {
        if (methods.isEmpty())
            showSnackBar(this, l10n().noPaymentMethod(), std::nullopt, 2000ms);
        else
            _paymentMethods = std::move(methods);
        // A chosen method that the new list no longer offers is forgotten.
        if (_selectedPaymentMethod) {
            const auto it = std::find_if(_paymentMethods.begin(), _paymentMethods.end(),
                [this](const PaymentMethod& m) { return m.id == _selectedPaymentMethod->id; });
            if (it == _paymentMethods.end())
                _selectedPaymentMethod.reset();
            else
                _selectedPaymentMethod = *it;
        }
    });
    const bool applied = co_await std::move(load);
    if (applied)
        rebuildLoaded();
}

bool PaymentPage::isLoading() const
{
    return _methods->isShownLoading();
}

bool PaymentPage::isSubmitting() const
{
    return _submit->isBusy();
}

std::optional<QString> PaymentPage::errorMessage() const
{
    return _methods->shownError();
}

qint64 PaymentPage::finalAmount() const
{
    return finalPayAmount(_orderDetail, _discountedPrice, _selectedPaymentMethod);
}

void PaymentPage::selectPaymentMethod(qint64 id)
{
    for (const PaymentMethod& method : std::as_const(_paymentMethods)) {
        if (method.id == id) {
            _selectedPaymentMethod = method;
            if (!_orderDetail)
                runDetached(fetchOrderDetail(), u"order detail"_s);
            rebuildLoaded();
            return;
        }
    }
}

void PaymentPage::rebuildLoaded()
{
    clearLayout(_loadedColumn);
    _payButton = nullptr;
    _loadedColumn->addWidget(buildOrderInfo());
    _loadedColumn->addSpacing(24);
    _loadedColumn->addWidget(buildPaymentMethods());
    _loadedColumn->addSpacing(32);
    const AppLocalizations& l = l10n();
    const QString label
        = _paymentMethods.isEmpty() ? l.noPaymentMethod() : l.immediatelyPay() + u' ' + formatAbsMoney(finalAmount());
    _payButton = new BusyButton(label, u"filled"_s, [this] { runDetached(submitPayment(), u"checkout"_s); });
    _payButton->setObjectName(u"payButton"_s);
    _payButton->setFixedHeight(50);
    _payButton->setEnabled(_selectedPaymentMethod.has_value() && !_paymentMethods.isEmpty());
    _payButton->setBusy(_submit->isBusy());
    _loadedColumn->addWidget(_payButton);
    _loadedColumn->addSpacing(16);
    _loadedColumn->addWidget(buildInstructions());
    _loadedColumn->addStretch(1);
}

QWidget* PaymentPage::buildOrderInfo()
{
    const AppLocalizations& l = l10n();
    auto* card = new SurfaceBox(colorRole(&ColorScheme::primaryContainer), 12);
    card->setObjectName(u"orderInfo"_s);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(new ThemedLabel(
        l.orderInfo(), fontRole(&TextTheme::titleMedium, QFont::Bold), colorRole(&ColorScheme::onPrimaryContainer)));
    column->addSpacing(12);
    const FontRole body = fontRole(&TextTheme::bodyMedium);
    const FontRole bold = fontRole(&TextTheme::bodyMedium, QFont::Bold);
    const ColorRole labelColor = colorRole(&ColorScheme::onPrimaryContainer, 0.8);
    const ColorRole valueColor = colorRole(&ColorScheme::onPrimaryContainer);
    column->addWidget(infoRow(l.tradeNo(), _tradeNo, body, labelColor, bold, valueColor, false, u"tradeNo"_s));
    if (_couponCode) {
        column->addSpacing(8);
        column->addWidget(infoRow(l.couponCode(), *_couponCode, body, labelColor, bold, valueColor));
    }
    column->addSpacing(8);
    const bool struck = _originalPrice != _discountedPrice;
    column->addWidget(infoRow(l.originalPrice(), formatAbsMoney(_originalPrice), body, labelColor, struck ? body : bold,
        struck ? colorRole(&ColorScheme::onPrimaryContainer, 0.7) : valueColor, struck, u"originalPrice"_s));
    if (_orderDetail) {
        const std::pair<QString, std::optional<qint64>> deductions[] = {
            { l.oldPlanDeduction() + u':', _orderDetail->surplusAmount },
            { l.couponDeduction(), _orderDetail->discountAmount },
            { l.balanceDeduction(), _orderDetail->balanceAmount },
        };
        for (const auto& [label, amount] : deductions) {
            if (amount && *amount > 0) {
                column->addSpacing(8);
                column->addWidget(infoRow(label, u"-"_s + formatAbsMoney(*amount), body, labelColor, bold,
                    onOrderCard(colorRole(&ColorScheme::success))));
            }
        }
        if (_orderDetail->handlingAmount && *_orderDetail->handlingAmount > 0) {
            column->addSpacing(8);
            column->addWidget(infoRow(l.handlingAmount(), u"+"_s + formatAbsMoney(*_orderDetail->handlingAmount), body,
                labelColor, body, onOrderCard(colorRole(&ColorScheme::error))));
        }
    }
    if (shouldShowFinalAmount(_originalPrice, _discountedPrice, _orderDetail)) {
        column->addSpacing(8);
        column->addWidget(infoRow(l.amountToPay() + u':', formatAbsMoney(finalAmount()), body, valueColor,
            fontRole(&TextTheme::titleSmall, QFont::Bold), onOrderCard(colorRole(&ColorScheme::primary)), false,
            u"finalAmount"_s));
    }
    if (_orderDetail) {
        column->addSpacing(8);
        ColorRole statusColor = valueColor;
        switch (_orderDetail->status) {
        case 0:
            statusColor = onOrderCard(colorRole(&ColorScheme::primary));
            break;
        case 2:
            statusColor = onOrderCard(colorRole(&ColorScheme::failure));
            break;
        case 3:
            statusColor = onOrderCard(colorRole(&ColorScheme::success));
            break;
        default:
            break;
        }
        column->addWidget(infoRow(
            l.status(), _orderDetail->statusText(), body, labelColor, body, statusColor, false, u"orderStatus"_s));
    }
    return card;
}

QWidget* PaymentPage::buildPaymentMethods()
{
    const AppLocalizations& l = l10n();
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ThemedLabel(
        l.selectPaymentMethod(), fontRole(&TextTheme::titleMedium, QFont::Bold), colorRole(&ColorScheme::onSurface)));
    column->addSpacing(12);
    if (_paymentMethods.isEmpty()) {
        auto* box = new SurfaceBox(colorRole(&ColorScheme::errorContainer, 0.5), 12);
        box->setObjectName(u"noPaymentMethod"_s);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(12);
        auto* icon = new IconView(Icons::info, 24);
        icon->setColor(colorScheme().error);
        row->addWidget(icon);
        row->addWidget(
            new ThemedLabel(l.noPaymentMethod(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::error)), 1);
        column->addWidget(box);
        return section;
    }
    for (int i = 0; i < _paymentMethods.size(); ++i) {
        const PaymentMethod& method = _paymentMethods.at(i);
        auto* card = new MethodCard(method, _selectedPaymentMethod && _selectedPaymentMethod->id == method.id);
        const qint64 id = method.id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { selectPaymentMethod(id); });
        if (i > 0)
            column->addSpacing(8);
        column->addWidget(card);
    }
    return section;
}

QWidget* PaymentPage::buildInstructions()
{
    const AppLocalizations& l = l10n();
    auto* box = new SurfaceBox(&tints::greyNote, 8);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto* icon = new IconView(Icons::info, 16);
    icon->setColor(withOpacity(colorScheme().onSurface, 0.7));
    column->addWidget(rowOf({ icon,
                                new ThemedLabel(l.paymentInstructions(), fontRole(&TextTheme::bodyMedium, QFont::Bold),
                                    colorRole(&ColorScheme::onSurface)) },
        8));
    column->addSpacing(8);
    for (const QString& line : { l.paymentInstructions1(), l.paymentInstructions2(), l.paymentInstructions3() }) {
        auto* text = new ThemedLabel(line, fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurface, 0.7));
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(4);
    }
    return box;
}

QCoro::Task<> PaymentPage::submitPayment()
{
    if (isSubmitting() || isLoading())
        co_return;
    if (!_selectedPaymentMethod) {
        showSnackBar(this, l10n().selectPaymentMethod());
        co_return;
    }
    const auto alive = guard(this);
    // The checkout runs from the question on: nothing else may start one meanwhile.
    ActionRunner::Hold submitting = _submit->hold();
    if (_orderDetail && _orderDetail->type == 3) {
        const AppLocalizations& l = l10n();
        const bool surplus = _orderDetail->surplusAmount && *_orderDetail->surplusAmount > 0;
        auto ask = showWarningConfirm(this, WarningDialogKind::changePlan, l.changePlanConfirmTitle(),
            surplus ? l.changePlanConfirm() : l.changePlanConfirmDesc(), l.confirmChangePlan(), l.cancel());
        const bool confirmed = co_await std::move(ask);
        if (!alive || !confirmed)
            co_return;
    }
    auto submit = _checkout->run(apiService().submitPayment(_tradeNo, _selectedPaymentMethod->id),
        ActionFailure::prefixed([] { return l10n().paymentFailed(); }));
    const std::optional<PaymentSubmission> answer = co_await std::move(submit);
    if (!alive)
        co_return;
    submitting.release();
    rebuildLoaded();
    if (!answer)
        co_return;
    switch (checkoutKind(answer->type, answer->data)) {
    case CheckoutKind::paid:
        handleDirectPaymentSuccess();
        break;
    case CheckoutKind::qrCode:
        showPaymentDialog(answer->data);
        break;
    case CheckoutKind::external: {
        auto open = handleExternalPayment(answer->data);
        co_await std::move(open);
        break;
    }
    }
}

namespace {

// The home page shows the dashboard next; without a running application (tests, the
// gallery) there is no home page to switch.
void showDashboard()
{
    if (appController().isBound())
        appController().toPage(PageLabel::dashboard);
    else
        commonPrint().log(u"dashboard not shown: no running application"_s, LogLevel::debug);
}

} // namespace

void PaymentPage::handleDirectPaymentSuccess()
{
    showSnackBar(this, l10n().paymentSuccess());
    accountState().notifyPaymentSuccess();
    showDashboard();
    QPointer<PaymentPage> self(this);
    QTimer::singleShot(1000ms, this, [self] {
        if (!self)
            return;
        self->returnToFirstRoute();
    });
}

void PaymentPage::showPaymentDialog(std::optional<QString> qrCodeData)
{
    // The dialog lives in the window's overlay, not in the page: every callback checks that
    // the page is still there.
    QPointer<PaymentPage> self(this);
    PaymentDialog::Callbacks callbacks;
    callbacks.onCheckStatus = [self](QString tradeNo) -> QCoro::Task<int> {
        if (!self)
            co_return -1;
        auto check = self->checkOrderStatus(std::move(tradeNo));
        co_return co_await std::move(check);
    };
    callbacks.onPaymentSuccess = [self] {
        if (self)
            self->onPaymentSuccess();
    };
    callbacks.onCancelOrder = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto cancel = self->onCancelOrder();
        co_return co_await std::move(cancel);
    };
    auto* dialog = new PaymentDialog(_tradeNo, std::move(qrCodeData), std::move(callbacks));
    runDetached(showDialog(this, dialog, ModalRoute::Options { .dismissible = false }), u"payment dialog"_s);
}

QCoro::Task<> PaymentPage::handleExternalPayment(QString address)
{
    const AppLocalizations& l = l10n();
    showSnackBar(this, l.redirectingToPayment());
    // Only a web address leaves the application; anything else (a file, a script, an app
    // scheme) is reported like an address that cannot be opened.
    const QUrl url = allowedLink(address);
    if (!url.isValid() || !shell().urlLauncher().canLaunch(url) || !shell().urlLauncher().launch(url)) {
        showSnackBar(this, l.openPaymentPageFailed() + u' ' + address);
        co_return;
    }
    showPaymentDialog(std::nullopt);
}

void PaymentPage::onPaymentSuccess()
{
    accountState().notifyPaymentSuccess();
    showDashboard();
    returnToFirstRoute();
}

void PaymentPage::returnToFirstRoute()
{
    showSuccessMessage();
    popToFirstRoute(this);
}

void PaymentPage::showSuccessMessage()
{
    QTimer::singleShot(500ms, [] { showSnackBar(nullptr, l10n().buySuccess(), snackBarColors::green); });
}

QCoro::Task<int> PaymentPage::checkOrderStatus(QString tradeNo)
{
    if (isSubmitting())
        co_return -1;
    auto check = _checkout->run(apiService().checkOrderStatus(tradeNo),
        ActionFailure::prefixed([] { return l10n().checkOrderStatusFailed(); }));
    const std::optional<qint64> status = co_await std::move(check);
    co_return status ? int(*status) : -1;
}

QCoro::Task<bool> PaymentPage::onCancelOrder()
{
    const auto alive = guard(this);
    auto cancel = _checkout->run(
        apiService().cancelOrder(_tradeNo), ActionFailure::prefixed([] { return l10n().cancelOrderFailed(); }));
    const std::optional<bool> cancelled = co_await std::move(cancel);
    if (!alive || !cancelled)
        co_return false;
    if (!*cancelled) {
        showSnackBar(this, l10n().orderCancelFailed());
        co_return false;
    }
    showSnackBar(this, l10n().orderCanceled());
    QPointer<PaymentPage> self(this);
    QTimer::singleShot(300ms, this, [self] {
        if (self)
            popRoute(self, false);
    });
    co_return true;
}

QCoro::Task<bool> PaymentPage::handleBackPressed()
{
    if (isLoading() || isSubmitting())
        co_return false;
    if (!_orderDetail || _orderDetail->status != 0)
        co_return true;
    const auto alive = guard(this);
    auto ask = showCancelOrderConfirm(this);
    const bool confirmed = co_await std::move(ask);
    if (!alive || !confirmed)
        co_return false;
    auto cancel = cancelOrderSilently();
    co_return co_await std::move(cancel);
}

QCoro::Task<bool> PaymentPage::cancelOrderSilently()
{
    const auto alive = guard(this);
    auto cancel = _leave->run(
        apiService().cancelOrder(_tradeNo), ActionFailure::prefixed([] { return l10n().cancelOrderFailed(); }));
    const std::optional<bool> cancelled = co_await std::move(cancel);
    if (!alive || !cancelled)
        co_return false;
    showSnackBar(this, *cancelled ? l10n().orderCanceled() : l10n().orderCancelFailed());
    co_return *cancelled;
}

QCoro::Task<> PaymentPage::refreshData()
{
    if (_methods->isRefreshing() || isSubmitting())
        co_return;
    if (const auto left = _refreshThrottle.remaining()) {
        showSnackBar(this, l10n().pleaseWaitSeconds(int(left->count() / 1000)), std::nullopt, 1000ms);
        co_return;
    }
    const auto alive = guard(this);
    auto refresh = _methods->refresh(
        [this]() -> QCoro::Task<> {
            auto detail = fetchOrderDetail();
            auto methods = fetchPaymentMethods();
            co_await std::move(detail);
            co_await std::move(methods);
        },
        0ms);
    co_await std::move(refresh);
    if (!alive)
        co_return;
    _refreshThrottle.markNow();
    // The loads report their own failures; a refresh that failed never claims success.
    if (const std::optional<QString> failure = errorMessage()) {
        showSnackBar(this, l10n().refreshFailed(*failure), snackBarColors::red700, 2000ms);
        co_return;
    }
    showSnackBar(this, l10n().refreshSuccess(), snackBarColors::green700, 1000ms);
}

} // namespace karvo

#include "moc_payment_page.cpp"
