#pragma once

// Commission records as model and view: a date chip over the order amount and the commission.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "service/invite_records.h"

namespace karvo {

class CommissionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        RecordRole = Qt::UserRole + 1,
    };
    using QAbstractListModel::QAbstractListModel;

    void setRecords(QList<CommissionRecord> records);
    const QList<CommissionRecord>& records() const { return _records; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<CommissionRecord> _records;
};

class CommissionRecordDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CommissionListView : public QListView
{
    Q_OBJECT

public:
    explicit CommissionListView(QWidget* parent = nullptr);
};

} // namespace karvo
