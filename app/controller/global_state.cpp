#include "controller/global_state.h"

#include <utility>

#include <QCoreApplication>

#include "common/error.h"
#include "common/guard.h"
#include "common/json.h"
#include "common/process_services.h"
#include "common/task.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "pipeline/script_engine.h"

namespace karvo {

GlobalState& GlobalState::instance()
{
    static GlobalState* const state = ProcessServices::keep(std::make_unique<GlobalState>(Clock::system()));
    return *state;
}

GlobalState::GlobalState(Clock& clock, QObject* parent)
    : QObject(parent)
    , _clock(clock)
    , _messages(std::make_shared<HeadlessAppMessages>())
{ }

GlobalState::~GlobalState()
{
    stopUpdateTasks();
}

CoreController& GlobalState::coreController() const
{
    return _coreController ? *_coreController : CoreController::instance();
}

void GlobalState::setMessages(std::shared_ptr<AppMessages> messages)
{
    _messages = messages ? std::move(messages) : std::make_shared<HeadlessAppMessages>();
}

ScriptEngine& GlobalState::scriptEngine()
{
    if (!_scriptEngine)
        _scriptEngine = std::make_unique<ScriptEngine>();
    return *_scriptEngine;
}

void GlobalState::setCoreSHA256(QString value)
{
    if (_coreSHA256)
        throw KarvoError(QStringLiteral("coreSHA256 is already set"));
    _coreSHA256 = std::move(value);
}

void GlobalState::setPackageInfo(PackageInfo info)
{
    if (_packageInfo)
        throw KarvoError(QStringLiteral("packageInfo is already set"));
    _packageInfo = std::move(info);
}

bool GlobalState::isStart() const
{
    // The start lies before now by construction; comparing it with the wall clock would stop
    // the proxy counting as started whenever the clock is set back.
    return _startTime.has_value();
}

void GlobalState::markStarted()
{
    if (_startTime)
        return;
    _startTime = _clock.nowMs();
    _startSteadyMs = _clock.steadyMs();
}

void GlobalState::clearStarted()
{
    _startTime.reset();
    _startSteadyMs.reset();
}

std::optional<qint64> GlobalState::runTimeMs() const
{
    if (!_startSteadyMs)
        return std::nullopt;
    return std::max<qint64>(0, _clock.steadyMs() - *_startSteadyMs);
}

QCoro::Task<> GlobalState::handleStart(std::optional<QList<UpdateTask>> tasks)
{
    markStarted();
    const auto alive = guard(this);
    co_await coreController().startListener();
    if (!alive)
        co_return;
    co_await startUpdateTasks(std::move(tasks));
}

QCoro::Task<> GlobalState::handleStop(bool reachCore)
{
    clearStarted();
    const auto alive = guard(this);
    if (reachCore)
        co_await coreController().stopListener();
    if (alive)
        stopUpdateTasks();
}

QCoro::Task<> GlobalState::startUpdateTasks(std::optional<QList<UpdateTask>> tasks)
{
    if (_updateTimer || _updateRunning) {
        // A start while a run is finishing keeps the loop going, even after a stop that came
        // during the same run.
        _updateWanted = true;
        co_return;
    }
    if (tasks)
        updateTasks = std::move(*tasks);
    if (updateTasks.isEmpty())
        co_return;
    _updateParked = false;
    _updateWanted = true;
    _updateRunning = true;
    const auto alive = guard(this);
    std::exception_ptr failure;
    try {
        co_await executorUpdateTask();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    _updateRunning = false;
    if (failure) {
        // A failing task ends the loop until the next start.
        _updateWanted = false;
        std::rethrow_exception(failure);
    }
    if (!_updateWanted)
        co_return;
    if (_updatesWatched && !_updatesWatched()) {
        _updateParked = true;
        co_return;
    }
    _updateTimer = _clock.callLater(updateIntervalMs, this, [this] {
        _updateTimer.reset();
        runDetached(startUpdateTasks(), QStringLiteral("update tasks"));
    });
}

QCoro::Task<> GlobalState::executorUpdateTask()
{
    // A copy: a task may replace the list while the run is in progress.
    const QList<UpdateTask> tasks = updateTasks;
    const auto alive = guard(this);
    for (const UpdateTask& task : tasks) {
        co_await task();
        if (!alive)
            co_return;
    }
    _updateTimer.reset();
}

void GlobalState::resumeUpdateTasks()
{
    if (!std::exchange(_updateParked, false))
        return;
    runDetached(startUpdateTasks(), QStringLiteral("update tasks"));
}

void GlobalState::stopUpdateTasks()
{
    _updateWanted = false;
    _updateParked = false;
    if (_updateTimer) {
        _clock.cancel(*_updateTimer);
        _updateTimer.reset();
    }
}

void GlobalState::showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState)
{
    if (text.isEmpty() || !_messages->hasContext())
        return;
    _messages->showNotifier(text, std::move(actionState));
}

QCoro::Task<std::optional<bool>> GlobalState::showMessage(std::optional<QString> title, QString message)
{
    std::shared_ptr<AppMessages> messages = _messages; // the layer may be replaced meanwhile
    const QString realTitle = title ? *title : l10n().tip();
    co_return co_await messages->showMessage(realTitle, std::move(message));
}

QCoro::Task<std::optional<bool>> GlobalState::showDataMessage(QString message)
{
    std::shared_ptr<AppMessages> messages = _messages; // the layer may be replaced meanwhile
    co_return co_await messages->showDataMessage(l10n().tip(), std::move(message));
}

QCoro::Task<QVariant> GlobalState::showCommonDialog(
    AppMessages::ChildBuilder child, std::optional<bool> dismissible, bool filter)
{
    std::shared_ptr<AppMessages> messages = _messages;
    if (!messages->hasContext())
        throw KarvoError(QStringLiteral("no interface to show a dialog in"));
    co_return co_await messages->showCommonDialog(std::move(child), dismissible.value_or(true), filter);
}

QCoro::Task<json::Json> GlobalState::handleEvaluate(QString script, json::Json config)
{
    if (!config.is_object())
        config = json::Json::object();
    if (!config.contains("proxy-providers") || config["proxy-providers"].is_null())
        config["proxy-providers"] = json::Json::object();
    const QString configText = json::qstr(config.dump());
    const QString program = QStringLiteral("      ") + script + u'\n' + QStringLiteral("      main(") + configText
        + u')' + u'\n' + QStringLiteral("    ");
    std::optional<json::Json> result = co_await scriptEngine().evaluate(program);
    if (!result || !result->is_object())
        co_return config;
    co_return std::move(*result);
}

} // namespace karvo

#include "moc_global_state.cpp"
