#pragma once

// The order list as model and view: one painted card per order (status band, period and
// amount, trade number to copy, times, and Cancel / Pay for an order that waits).

#include <functional>

#include <QAbstractListModel>
#include <QSet>

#include "service/account_records.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/card_row_delegate.h"

namespace karvo {

QString orderStatusText(qint64 status);
QString orderPeriodText(const QString& periodKey);

class OrderListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        OrderRole = Qt::UserRole + 1,
        CancellingRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setOrders(QList<Order> orders);
    const QList<Order>& orders() const { return _orders; }
    void setCancelling(const QSet<QString>& tradeNos);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Order> _orders;
    QSet<QString> _cancelling;
};

class OrderCardDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    enum class Hit
    {
        none,
        tradeNo,
        cancel,
        pay,
    };

    explicit OrderCardDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What lies under a point of a card drawn in `rect`.
    Hit hitTest(const Order& order, const QRect& rect, QPoint point) const;
    // Where the parts of a card drawn in `rect` are (for tests: click targets).
    QRect partRect(const Order& order, const QRect& rect, Hit part) const;

Q_SIGNALS:
    void tradeNoClicked(const Order& order);
    void cancelClicked(const Order& order);
    void payClicked(const Order& order);

protected:
    int hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const override;
    bool zoneClicked(const QStyleOptionViewItem& option, const QModelIndex& index, int zone, QPoint point) override;
};

class OrderListView : public CardListView
{
    Q_OBJECT

public:
    explicit OrderListView(QWidget* parent = nullptr);
    OrderCardDelegate* cardDelegate() const { return _delegate; }
    // The centre of a card part in viewport coordinates (tests).
    QPoint partCenter(int row, OrderCardDelegate::Hit part) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    OrderCardDelegate* _delegate;
};

} // namespace karvo
