#pragma once

// Commission records as model and view: a date chip over the order amount and the commission.

#include "service/invite_records.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/card_row_delegate.h"
#include "ui/widgets/record_list_model.h"

namespace karvo {

class CommissionListModel : public RecordListModel<CommissionRecord>
{
    Q_OBJECT

public:
    enum Role
    {
        RecordRole = ValueRole,
    };
    using RecordListModel::RecordListModel;

    void setRecords(QList<CommissionRecord> records) { setValues(std::move(records)); }
    const QList<CommissionRecord>& records() const { return values(); }

protected:
    QString describe(const CommissionRecord& record) const override;
};

class CommissionRecordDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    using CardRowDelegate::CardRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CommissionListView : public CardListView
{
    Q_OBJECT

public:
    explicit CommissionListView(QWidget* parent = nullptr);
};

} // namespace karvo
