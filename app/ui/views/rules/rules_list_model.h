#pragma once

// The rows of the added-rules list: the rules in their stored order and which of them are
// selected. The page owns the data; the model only shows it.

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include "models/rule.h"

namespace karvo {

class RulesListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles
    {
        IdRole = Qt::UserRole + 1,
        SelectedRole,
    };

    explicit RulesListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<Rule>& rules() const { return _rules; }
    void setRules(QList<Rule> rules);
    const QSet<qint64>& selection() const { return _selection; }
    void setSelection(QSet<qint64> selection);

private:
    QList<Rule> _rules;
    QSet<qint64> _selection;
};

} // namespace karvo
