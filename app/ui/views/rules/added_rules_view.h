#pragma once

// The global added rules: rule lines put in front of every profile's rules. The page lists
// them in their stored order, adds and edits them through the rule dialog, reorders them by
// dragging, and deletes a selection after asking. It reads and writes only the global rules
// list, which stores every change and from which the core's setup takes the rules.

#include <memory>

#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/rule.h"

class QStackedWidget;

namespace karvo {

class ActionRunner;
struct ActionFailure;
class BaseScaffold;
class GlobalRules;
class NullStatus;
class RulesListModel;
class RulesListView;

class AddedRulesView : public QWidget
{
    Q_OBJECT

public:
    // Without a list (no database) the page shows the empty state and stores nothing.
    explicit AddedRulesView(std::shared_ptr<GlobalRules> rules, QWidget* parent = nullptr);
    ~AddedRulesView() override;

    const QSet<qint64>& selection() const { return _selection; }
    RulesListView* listView() const { return _list; }
    RulesListModel* model() const { return _model; }
    BaseScaffold* scaffold() const { return _scaffold; }
    bool showsEmptyState() const;

    QCoro::Task<> handleAddOrUpdate(std::optional<Rule> rule = std::nullopt);
    void handleSelected(qint64 id);
    void handleSelectAll();
    QCoro::Task<> handleDelete();
    // A finished drag: the rule at `oldIndex` dropped at `newIndex`, as the list reports them.
    QCoro::Task<> handleMove(int oldIndex, int newIndex);
    // The back action: clears a selection and stays (false), or lets the page go (true).
    bool handleBack();

private:
    void sync();
    void setSelection(QSet<qint64> selection);
    void rebuildActions();
    QList<Rule> currentRules() const;
    // A write the database refused is said in its words; other failures only go to the log.
    static ActionFailure storeFailure();

    std::shared_ptr<GlobalRules> _rules;
    QSet<qint64> _selection;
    BaseScaffold* _scaffold;
    QStackedWidget* _stack;
    NullStatus* _empty;
    RulesListView* _list;
    RulesListModel* _model;
    ActionRunner* _actions;
};

// The page as the advanced configuration page opens it, on the application's rules list.
QWidget* buildAddedRulesPage();

} // namespace karvo
