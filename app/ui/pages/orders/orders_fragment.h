#pragma once

// The user's orders as the service lists them: status, period, amount, trade number (tap to
// copy), times, and for an order that waits, Cancel and Pay.

#include <optional>

#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/kit/page_format.h"

namespace karvo {

class LoadStateView;
class OrderListModel;
class OrderListView;
class ActionRunner;
class PageLoader;

class OrdersFragment : public QWidget
{
    Q_OBJECT

public:
    explicit OrdersFragment(QWidget* parent = nullptr);

    QCoro::Task<> fetchOrders();
    // The refresh action of the page around the list: one at a time, held 500 ms after the load.
    QCoro::Task<> handleRefresh();
    QCoro::Task<> cancelOrder(Order order);
    void payOrder(const Order& order);
    void copyTradeNo(const Order& order);

    // For tests.
    const QList<Order>& orders() const { return _orders; }
    bool isLoading() const;
    std::optional<QString> errorMessage() const;
    bool isCancelling(const QString& tradeNo) const { return _cancellingOrders.contains(tradeNo); }
    bool isRefreshing() const;
    LoadStateView* stateView() const { return _state; }
    OrderListView* listView() const { return _list; }
    // Its refreshing state, for a refresh action around the list.
    PageLoader* loader() const { return _loader; }

private:
    QList<Order> _orders;
    QSet<QString> _cancellingOrders;

    PageLoader* _loader;
    ActionRunner* _actions;
    LoadStateView* _state;
    OrderListModel* _model;
    OrderListView* _list;
};

} // namespace karvo
