#include "ui/views/rules/added_rules_view.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "controller/global_state.h"
#include "database/database.h"
#include "l10n/app_localizations.h"
#include "providers/database_providers.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/icons.h"
#include "ui/views/rules/rule_dialog.h"
#include "ui/views/rules/rules_list_model.h"
#include "ui/views/rules/rules_list_view.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/null_status.h"

namespace karvo {

namespace {

QSet<qint64> idsOf(const QList<Rule>& rules)
{
    QSet<qint64> ids;
    for (const Rule& rule : rules)
        ids.insert(rule.id);
    return ids;
}

} // namespace

AddedRulesView::AddedRulesView(std::shared_ptr<GlobalRules> rules, QWidget* parent)
    : QWidget(parent)
    , _rules(std::move(rules))
    , _stack(new QStackedWidget)
    , _empty(new NullStatus(QString(), new IllustrationView(EmptyIllustration::rule)))
    , _list(new RulesListView)
    , _model(new RulesListModel(this))
    , _actions(new ActionRunner(this))
{
    _list->setModel(_model);
    _stack->addWidget(_empty);
    _stack->addWidget(_list);
    _scaffold = new BaseScaffold(QString(), _stack);
    auto* scope = new CommonPopScope(_scaffold, [this](QWidget*) -> QCoro::Task<bool> { co_return handleBack(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);

    connect(_list, &RulesListView::toggled, this, [this](int row) {
        if (row >= 0 && row < _model->rules().size())
            handleSelected(_model->rules()[row].id);
    });
    connect(_list, &RulesListView::editRequested, this, [this](int row) {
        if (row < 0 || row >= _model->rules().size())
            return;
        runDetached(handleAddOrUpdate(_model->rules()[row]), QStringLiteral("AddedRulesView.edit"));
    });
    connect(_list, &RulesListView::moved, this, [this](int oldIndex, int newIndex) {
        runDetached(handleMove(oldIndex, newIndex), QStringLiteral("AddedRulesView.move"));
    });
    if (_rules)
        connect(_rules.get(), &WatchedListBase::stateChanged, this, &AddedRulesView::sync);

    onLocaleChanged(this, [this] {
        _scaffold->setTitle(l10n().addedRules());
        _empty->setLabel(l10n().nullTip(l10n().rule()));
        rebuildActions();
    });
    sync();
}

AddedRulesView::~AddedRulesView() = default;

QList<Rule> AddedRulesView::currentRules() const
{
    // While loading or failed, the list counts as empty.
    if (!_rules || _rules->state().status != AsyncList<Rule>::Status::data)
        return {};
    return _rules->value();
}

bool AddedRulesView::showsEmptyState() const
{
    return _stack->currentWidget() == _empty;
}

void AddedRulesView::sync()
{
    const QList<Rule> rules = currentRules();
    _model->setRules(rules);
    // Rules that are gone cannot stay selected.
    setSelection(_selection & idsOf(rules));
    _stack->setCurrentWidget(rules.isEmpty() ? static_cast<QWidget*>(_empty) : _list);
}

void AddedRulesView::setSelection(QSet<qint64> selection)
{
    const bool wasSelecting = !_selection.isEmpty();
    _selection = std::move(selection);
    _model->setSelection(_selection);
    if (wasSelecting != !_selection.isEmpty())
        rebuildActions();
}

void AddedRulesView::rebuildActions()
{
    QList<QWidget*> actions;
    if (!_selection.isEmpty()) {
        auto* remove = new IconButton(Icons::delete_, l10n().delete_(),
            [this] { runDetached(handleDelete(), QStringLiteral("AddedRulesView.delete")); });
        remove->setProperty("variant", QStringLiteral("tonal"));
        applyMinIconButtonTheme(remove);
        actions << remove;
        QPushButton* all = makeButton(l10n().selectAll(), QStringLiteral("filled"), [this] { handleSelectAll(); });
        applyMinFilledButtonTheme(all);
        actions << all;
    } else {
        QPushButton* add = makeButton(l10n().add(), QStringLiteral("tonal"),
            [this] { runDetached(handleAddOrUpdate(), QStringLiteral("AddedRulesView.add")); });
        applyMinFilledButtonTheme(add);
        actions << add;
    }
    _scaffold->setActions({ genActions(actions, 2) });
}

QCoro::Task<> AddedRulesView::handleAddOrUpdate(std::optional<Rule> rule)
{
    const auto alive = guard(this);
    auto task = showRuleDialog(this, std::move(rule));
    const std::optional<Rule> result = co_await std::move(task);
    if (!alive || !result || !_rules)
        co_return;
    auto storing = _actions->run(_rules->put(*result), storeFailure());
    co_await std::move(storing);
}

QCoro::Task<> AddedRulesView::handleMove(int oldIndex, int newIndex)
{
    if (!_rules)
        co_return;
    // When no order key is left between two rules, the list shows the move until the stored
    // order comes back with the next delivery, and only the log says why; a move the database
    // refused is said, and the list is back in its stored order.
    ActionFailure failure = storeFailure();
    failure.log = QStringLiteral("GlobalRules.order: ");
    auto moving = _actions->run(_rules->order(oldIndex, newIndex), std::move(failure));
    co_await std::move(moving);
}

ActionFailure AddedRulesView::storeFailure()
{
    ActionFailure failure = ActionFailure::message();
    failure.reason = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const DatabaseWriteError& refused) {
            return refused.message();
        } catch (...) {
            return QString();
        }
    };
    return failure;
}

void AddedRulesView::handleSelected(qint64 id)
{
    QSet<qint64> next = _selection;
    if (!next.remove(id))
        next.insert(id);
    setSelection(std::move(next));
}

void AddedRulesView::handleSelectAll()
{
    QSet<qint64> all;
    for (const Rule& rule : currentRules())
        all.insert(rule.id);
    setSelection(_selection.contains(all) ? QSet<qint64>() : all);
}

QCoro::Task<> AddedRulesView::handleDelete()
{
    const auto alive = guard(this);
    auto asking = globalState().showMessage(l10n().tip(), l10n().deleteMultipTip(l10n().rule()));
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!alive || confirmed != true)
        co_return;
    // A copy: the list tells the page of the removal while it still reads the ids.
    const QSet<qint64> ids = _selection;
    setSelection({});
    if (!_rules)
        co_return;
    auto deleting = _actions->run(_rules->delAll(ids), storeFailure());
    const bool deleted = co_await std::move(deleting);
    // Not deleted: the rules are back, and so is their selection.
    if (alive && !deleted)
        setSelection(ids & idsOf(currentRules()));
}

bool AddedRulesView::handleBack()
{
    if (!_selection.isEmpty()) {
        setSelection({});
        return false;
    }
    return true;
}

QWidget* buildAddedRulesPage()
{
    DatabaseProviders* providers = DatabaseProviders::current();
    return new AddedRulesView(providers ? providers->globalRulesProvider() : nullptr);
}

} // namespace karvo

#include "moc_added_rules_view.cpp"
