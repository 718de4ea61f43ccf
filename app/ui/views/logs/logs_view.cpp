#include "ui/views/logs/logs_view.h"
#include "ui/theme/icons.h"

#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/views/logs/log_detail_dialog.h"
#include "ui/views/logs/log_item.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/picker.h"

namespace karvo {

namespace { }

LogsView::LogsView(QWidget* parent)
    : LogsView(appController().ref().app().logs, appController(), picker(), Clock::system(), parent)
{ }

LogsView::LogsView(Logs& logs, AppController& controller, Picker& picker, Clock& clock, QWidget* parent)
    : StreamPage(logs, &LogsState::logs, &filteredLogs, FunctionTag::logs, {}, clock, parent)
    , _controller(controller)
    , _picker(picker)
{
    _item = new LogItem(
        model(), [this](const QString& keyword) { addKeyword(keyword); }, this);
    model()->setDescribe([this](const Log& log) { return _item->shownText(log); });
    auto* body = new StreamList(model(), _item, EmptyIllustration::log, this);
    body->setRowPress(
        [this](const QModelIndex& index, const QRect& rect, QPoint pos) { return _item->press(index, rect, pos); });
    // A line's text as shown, for the copy keys: the detail selects any part of it.
    body->setRowText([this](int row) { return _item->shownText(model()->item(row)); });
    connect(body, &StreamList::activated, this, [this](int row) {
        if (row < 0 || row >= model()->rowCount())
            return;
        runDetached(showLogDetailDialog(this, model()->item(row)), QStringLiteral("log details"));
    });
    _export = new IconButton(
        Icons::iosShare, QString(), [this] { runDetached(_handleExport(), QStringLiteral("export logs")); });
    buildPage(
        body, [] { return l10n().logs(); }, [] { return l10n().nullTip(l10n().logs()); }, { _export });
    onLocaleChanged(_export, [this] { _export->setToolTip(l10n().exportLogs()); });
    start();
}

QCoro::Task<bool> LogsView::_handleExport()
{
    const auto alive = guard(this);
    Picker* picker = &_picker;
    AppController* controller = &_controller;
    SafeRunOptions options;
    options.title = l10n().exportLogs();
    auto run = controller->safeRun<bool>(
        [controller, picker]() -> QCoro::Task<bool> {
            auto task = controller->exportLogs(
                [picker](QString suggestedName) { return picker->savePath(std::move(suggestedName)); });
            co_return co_await std::move(task);
        },
        std::move(options));
    const std::optional<bool> saved = co_await std::move(run);
    if (!alive || !saved.value_or(false))
        co_return false;
    auto message = controller->state().showMessage(l10n().tip(), l10n().exportSuccess());
    co_await std::move(message);
    co_return true;
}

} // namespace karvo

#include "moc_logs_view.cpp"
