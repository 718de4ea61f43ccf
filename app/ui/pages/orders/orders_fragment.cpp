#include "ui/pages/orders/orders_fragment.h"
#include "ui/pages/kit/action_runner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/pages/orders/order_list.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

OrdersFragment::OrdersFragment(QWidget* parent)
    : QWidget(parent)
    , _loader(new PageLoader(this))
    , _actions(new ActionRunner(this))
    , _state(new LoadStateView)
    , _model(new OrderListModel(this))
    , _list(new OrderListView)
{
    setObjectName(u"ordersFragment"_s);
    _list->setModel(_model);
    _state->setDataWidget(_list);
    // Only the list pulls: the empty face reloads through the account page's refresh.
    attachPullToRefresh(_list, [this] { return fetchOrders(); });
    _state->setOnRetry([this] { runDetached(fetchOrders(), u"orders"_s); });
    _state->setPlainError();
    _state->setRetryIcon(0);
    _loader->setFailureText([](const QString& message) {
        return joinFailure(l10n().failedGetOrderInfo(), u": "_s, withoutExceptionPrefix(message));
    });
    _loader->bind(_state, [this] { return _orders.isEmpty(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);

    OrderCardDelegate* delegate = _list->cardDelegate();
    connect(delegate, &OrderCardDelegate::tradeNoClicked, this, &OrdersFragment::copyTradeNo);
    connect(delegate, &OrderCardDelegate::cancelClicked, this,
        [this](const Order& order) { runDetached(cancelOrder(order), u"cancel order"_s); });
    connect(delegate, &OrderCardDelegate::payClicked, this, &OrdersFragment::payOrder);
    onLocaleChanged(this, [this] {
        _state->setEmpty(l10n().noOrderRecord());
        _list->viewport()->update();
    });
    runDetached(fetchOrders(), u"orders"_s);
}

bool OrdersFragment::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> OrdersFragment::errorMessage() const
{
    return _loader->error();
}

bool OrdersFragment::isRefreshing() const
{
    return _loader->isRefreshing();
}

QCoro::Task<> OrdersFragment::fetchOrders()
{
    co_await _loader->load(apiService().fetchOrders(), [this](OrderResponse response) {
        _orders = std::move(response.data);
        _model->setOrders(_orders);
    });
}

QCoro::Task<> OrdersFragment::handleRefresh()
{
    co_await _loader->refresh([this] { return fetchOrders(); });
}

QCoro::Task<> OrdersFragment::cancelOrder(Order order)
{
    if (_cancellingOrders.contains(order.tradeNo))
        co_return;
    const auto alive = guard(this);
    _cancellingOrders.insert(order.tradeNo);
    _model->setCancelling(_cancellingOrders);
    auto cancel = _actions->run(
        apiService().cancelOrder(order.tradeNo), ActionFailure::prefixed([] { return l10n().orderCancelFailed(); }));
    const std::optional<bool> cancelled = co_await std::move(cancel);
    if (!alive)
        co_return;
    _cancellingOrders.remove(order.tradeNo);
    _model->setCancelling(_cancellingOrders);
    const AppLocalizations& l = l10n();
    if (!cancelled)
        co_return;
    if (*cancelled) {
        showSnackBar(this, l.orderCancelSuccess());
        runDetached(fetchOrders(), u"orders"_s);
    } else {
        showSnackBar(this, l.orderCancelFailed());
    }
}

void OrdersFragment::payOrder(const Order& order)
{
    const qint64 original = order.totalAmount + order.discountAmount.value_or(0);
    runDetached(
        destinations().open(this, PaymentDestination { order.tradeNo, std::nullopt, original, order.totalAmount }),
        u"payment"_s);
}

void OrdersFragment::copyTradeNo(const Order& order)
{
    QGuiApplication::clipboard()->setText(order.tradeNo);
    showSnackBar(this, l10n().copyTradeNo(), std::nullopt, 1000ms);
}

} // namespace karvo

#include "moc_orders_fragment.cpp"
