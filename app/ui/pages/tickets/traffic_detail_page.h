#pragma once

// The user's traffic log: one card per record with its date, the server's rate, and the
// upload, download and total of that record.

#include <optional>

#include <QAbstractListModel>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/kit/page_format.h"
#include "ui/widgets/card_row_delegate.h"
#include "ui/widgets/record_list_model.h"

class QListView;

namespace karvo {

class IconButton;
class RefreshAction;
class LoadStateView;
class PageLoader;

class TrafficLogModel : public RecordListModel<TrafficLog>
{
    Q_OBJECT

public:
    enum Role
    {
        LogRole = ValueRole,
    };
    using RecordListModel::RecordListModel;
    void setLogs(QList<TrafficLog> logs) { setValues(std::move(logs)); }

protected:
    QString describe(const TrafficLog& log) const override;
};

class TrafficLogDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    using CardRowDelegate::CardRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TrafficDetailPage : public QWidget
{
    Q_OBJECT

public:
    explicit TrafficDetailPage(QWidget* parent = nullptr);

    QCoro::Task<> fetchTrafficLogs();
    QCoro::Task<> handleRefresh();
    RefreshAction* refreshAction() const { return _refresh; }

    const QList<TrafficLog>& trafficLogs() const { return _trafficLogs; }
    bool isLoading() const;
    std::optional<QString> errorMessage() const;
    LoadStateView* stateView() const { return _state; }
    QListView* listView() const { return _list; }

private:
    QList<TrafficLog> _trafficLogs;
    PageLoader* _loader;
    LoadStateView* _state;
    TrafficLogModel* _model;
    QListView* _list;
    RefreshAction* _refresh;
};

} // namespace karvo
