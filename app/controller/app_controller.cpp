#include "controller/app_controller.h"

#include <utility>

#include "common/debouncer.h"
#include "common/framework_errors.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/process_services.h"
#include "common/task.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "platform/preferences.h"
#include "providers/provider_container.h"

namespace karvo {

namespace {
// The status shown claims a connection only while a core of the current run is connected.
CoreStatus coreStatusOf(CoreLifeState state)
{
    switch (state) {
    case CoreLifeState::starting:
        return CoreStatus::connecting;
    case CoreLifeState::settingUp:
    case CoreLifeState::running:
        return CoreStatus::connected;
    case CoreLifeState::stopped:
    case CoreLifeState::lost:
    case CoreLifeState::givenUp:
        break;
    }
    return CoreStatus::disconnected;
}
} // namespace

AppController& AppController::instance()
{
    static AppController* const controller = ProcessServices::keep(
        std::make_unique<AppController>(CoreController::instance(), globalState(), karvo::debouncer()));
    return *controller;
}

AppController::AppController(CoreController& core, GlobalState& state, Debouncer& debouncer, QObject* parent)
    : QObject(parent)
    , _core(core)
    , _state(state)
    , _debouncer(debouncer)
    , _hooks(ControllerHooks::withDefaults({}))
{
    connect(&_life, &CoreLife::stateChanged, this, [this](CoreLifeState state) {
        if (!isBound())
            return;
        ref().app().coreStatus.setValue(coreStatusOf(state));
    });
}

AppController::~AppController()
{
    commonPrint().setAppLogSink({});
}

void AppController::bind(ProviderContainer& ref)
{
    if (_ref)
        throw KarvoError(QStringLiteral("the controller is already attached"));
    _ref = &ref;
    _storedConfig = config();
    // A download about to replace a damaged profile file has kept a copy of it.
    setDamagedProfileListener([self = guard(this)](const Profile& profile, const QString& copy) {
        if (self)
            self->tellUser(l10n().profileDamagedDownloadAgain(profile.label, copy));
    });
}

void AppController::unbind()
{
    commonPrint().setAppLogSink({});
    _state.setUpdatesWatched({});
    // The profile list lives in the same run's state.
    _hooks.profiles = nullptr;
    setDamagedProfileListener({});
    _ref = nullptr;
    _isAttach = false;
}

ProviderContainer& AppController::ref() const
{
    if (!_ref)
        throw KarvoError(QStringLiteral("the controller is not attached"));
    return *_ref;
}

QCoro::Task<> AppController::attach(ProviderContainer& ref)
{
    bind(ref);
    // The one-second loop waits while nobody sees what it updates, and goes on when the tray's
    // speeds are turned on or the dashboard is opened (the window's coming back calls
    // windowShown()).
    _state.setUpdatesWatched([this] { return !isBound() || isTrafficWatched(); });
    const auto resumeWhenWatched = [this] {
        if (isBound() && isTrafficWatched())
            _state.resumeUpdateTasks();
    };
    connect(&ref.settings().appSetting, &HolderBase::changed, this, resumeWhenWatched);
    connect(&ref.app().currentPageLabel, &HolderBase::changed, this, resumeWhenWatched);
    // The application's own lines join the in-app log list from the start on, so that why the
    // first start of the core failed can be read there too.
    commonPrint().setAppLogSink([this](const QString& line, LogLevel level) {
        Log log = Log::app(line);
        log.logLevel = level;
        addLog(log);
    });
    const auto alive = guard(this);
    co_await _init();
    if (!alive)
        co_return;
    _isAttach = true;
}

QCoro::Task<> AppController::_init()
{
    logFrameworkErrors();
    // Neither step may keep the application from starting; a failure is only logged.
    try {
        _hooks.clearAccountInfo();
    } catch (...) {
        commonPrint().log(
            QStringLiteral("clearAccountInfo: ") + errorText(std::current_exception()), LogLevel::warning);
    }
    const auto alive = guard(this);
    try {
        co_await _hooks.loadSavedToken();
    } catch (...) {
        commonPrint().log(QStringLiteral("loadSavedToken: ") + errorText(std::current_exception()), LogLevel::warning);
    }
    if (!alive)
        co_return;
    runDetached(_cleanupDuplicateSubscriptionProfiles(), QStringLiteral("cleanupDuplicateSubscriptionProfiles"));
    updateTray();
    runDetached(autoUpdateProfiles(), QStringLiteral("autoUpdateProfiles"));
    runDetached(autoCheckUpdate(), QStringLiteral("autoCheckUpdate"));
    const AppSettingProps appSetting = ref().settings().appSetting.value();
    if (_hooks.updateAutoLaunch)
        runDetached(_hooks.updateAutoLaunch(appSetting.autoLaunch), QStringLiteral("autoLaunch"));
    if (_hooks.showWindow && _hooks.hideWindow)
        runDetached(appSetting.silentLaunch ? _hooks.hideWindow() : _hooks.showWindow(), QStringLiteral("window"));
    // A quit meanwhile ends the start-up where it is: nothing more is written or sent.
    co_await _handleFailedPreference();
    if (!alive || isExiting())
        co_return;
    tellStartupNotices();
    co_await _connectCore();
    if (!alive || isExiting())
        co_return;
    co_await _initCore();
    if (!alive || isExiting())
        co_return;
    co_await _initStatus();
    if (!alive)
        co_return;
    ref().app().init.setValue(true);
}

QCoro::Task<> AppController::_handleFailedPreference()
{
    const auto alive = guard(this);
    const bool loaded = co_await preferences().isInit();
    if (loaded)
        co_return;
    if (!alive)
        co_return;
    std::optional<QString> title = l10n().tip();
    QString question = l10n().cacheCorrupt();
    const std::optional<bool> answer = co_await _state.showMessage(std::move(title), std::move(question));
    if (!alive)
        co_return;
    if (answer == true)
        _hooks.deletePath(appPath().sharedPreferencesPath());
    co_await handleExit();
}

void AppController::tellStartupNotices()
{
    const QStringList notices = std::exchange(_state.startupNotices, {});
    for (const QString& notice : notices)
        tellUser(notice);
}

void AppController::tellUser(const QString& text)
{
    commonPrint().log(text, LogLevel::warning);
    // What was going on goes on meanwhile: the message only informs.
    runDetached(
        [](GlobalState* state, QString message) -> QCoro::Task<> {
            co_await state->showMessage(std::nullopt, std::move(message));
        }(&_state, text),
        QStringLiteral("message"));
}

QCoro::Task<> AppController::_initStatus()
{
    if (!_state.needInitStatus) {
        commonPrint().log(QStringLiteral("init status cancel"));
        co_return;
    }
    commonPrint().log(QStringLiteral("init status"));
    if (_state.isStart() || ref().settings().appSetting.value().autoRun) {
        // One co_await per statement: GCC 12 miscompiles co_await inside && and ||.
        const auto alive = guard(this);
        bool started = co_await updateStatus(true, true);
        if (!alive)
            co_return;
        if (!started)
            started = co_await updateStatus(true);
        if (!started)
            commonPrint().log(QStringLiteral("init status: the proxy could not be started"), LogLevel::warning);
    } else {
        const auto alive = guard(this);
        bool applied = co_await applyProfile(true);
        if (!alive)
            co_return;
        if (!applied)
            applied = co_await applyProfile();
        if (!applied)
            commonPrint().log(QStringLiteral("init status: the profile could not be applied"), LogLevel::warning);
    }
}

} // namespace karvo

#include "moc_app_controller.cpp"
