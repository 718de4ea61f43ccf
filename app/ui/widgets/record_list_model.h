#pragma once

// A read-only list of plain records for a list view: the record itself under `ValueRole` for the
// delegate, and one line of text (`describe`) for display and screen readers.

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>

namespace karvo {

template <typename T> class RecordListModel : public QAbstractListModel
{
public:
    enum BaseRole
    {
        ValueRole = Qt::UserRole + 1,
    };
    using QAbstractListModel::QAbstractListModel;

    void setValues(QList<T> values)
    {
        beginResetModel();
        _values = std::move(values);
        endResetModel();
    }
    const QList<T>& values() const { return _values; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_values.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= _values.size())
            return {};
        const T& value = _values.at(index.row());
        if (role == ValueRole)
            return QVariant::fromValue(value);
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return describe(value);
        return {};
    }

protected:
    virtual QString describe(const T& value) const = 0;

private:
    QList<T> _values;
};

} // namespace karvo
