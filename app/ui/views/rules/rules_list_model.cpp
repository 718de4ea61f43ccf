#include "ui/views/rules/rules_list_model.h"

#include <algorithm>

#include <QHash>

namespace karvo {

RulesListModel::RulesListModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

int RulesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rules.size());
}

QVariant RulesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rules.size())
        return {};
    const Rule& rule = _rules[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return rule.value;
    case IdRole:
        return rule.id;
    case SelectedRole:
        return _selection.contains(rule.id);
    default:
        return {};
    }
}

void RulesListModel::setRules(QList<Rule> rules)
{
    if (rules == _rules)
        return;
    QHash<qint64, int> newRows;
    for (int row = 0; row < rules.size(); ++row)
        newRows.insert(rules[row].id, row);
    const bool sameIds = rules.size() == _rules.size() && newRows.size() == rules.size()
        && std::all_of(_rules.begin(), _rules.end(), [&](const Rule& rule) { return newRows.contains(rule.id); });
    if (!sameIds) {
        beginResetModel();
        _rules = std::move(rules);
        endResetModel();
        return;
    }
    // The same rules in another order (a move) or with other lines (an edit): the rows follow
    // their rules, so the current row stays on the rule that was moved.
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& old : before)
        after << index(newRows.value(_rules[old.row()].id), 0);
    _rules = std::move(rules);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    Q_EMIT dataChanged(this->index(0), this->index(int(_rules.size()) - 1));
}

void RulesListModel::setSelection(QSet<qint64> selection)
{
    if (selection == _selection)
        return;
    _selection = std::move(selection);
    if (!_rules.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_rules.size()) - 1), { SelectedRole });
}

} // namespace karvo

#include "moc_rules_list_model.cpp"
