#include "controller/app_controller.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QSysInfo>
#include <QTimer>

#include "common/clock.h"
#include "common/debouncer.h"
#include "common/file_ext.h"
#include "common/guard.h"
#include "common/latest_queue.h"
#include "common/print.h"
#include "common/process_services.h"
#include "common/task.h"
#include "controller/shell.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "platform/dns.h"
#include "platform/preferences.h"
#include "platform/system.h"
#include "providers/provider_container.h"
#include "proxy/proxy.h"

namespace karvo {

ControllerHooks ControllerHooks::withDefaults(ControllerHooks hooks)
{
    if (!hooks.clearAccountInfo)
        hooks.clearAccountInfo = [] {};
    if (!hooks.loadSavedToken)
        hooks.loadSavedToken = []() -> QCoro::Task<> { co_return; };
    if (!hooks.authorizeCore)
        hooks.authorizeCore = []() -> QCoro::Task<AuthorizeCode> { co_return co_await system().authorizeCore(); };
    if (!hooks.shell)
        hooks.shell = &Shell::instance();
    Shell* shell = hooks.shell;
    if (!hooks.showWindow)
        hooks.showWindow = [shell]() -> QCoro::Task<> { co_await shell->window().show(); };
    if (!hooks.hideWindow)
        hooks.hideWindow = [shell]() -> QCoro::Task<> { co_await shell->window().hide(); };
    if (!hooks.exitApp)
        hooks.exitApp = [shell]() -> QCoro::Task<> { co_await shell->window().close(); };
    if (!hooks.backApp)
        hooks.backApp = [shell]() -> QCoro::Task<> { co_await shell->window().hide(); };
    if (!hooks.endProcess) {
        hooks.endProcess = [] {
            if (QCoreApplication::instance())
                QCoreApplication::exit(0);
            else
                std::exit(0);
        };
    }
    if (!hooks.deletePath)
        hooks.deletePath = [](const QString& path) { safeDelete(path, true); };
    if (!hooks.download)
        hooks.download = requestDownloader();
    if (!hooks.updateDns) {
        // One change at a time, the last one winning, like the system proxy.
        static LatestQueue dnsQueue(QStringLiteral("system DNS"));
        hooks.updateDns = [](bool restore) -> QCoro::Task<> {
            LatestQueue::Job job = [restore]() -> QCoro::Task<bool> {
                co_await macOS().updateDns(restore);
                co_return true;
            };
            co_await dnsQueue.submit(std::move(job));
        };
    }
    if (!hooks.systemProxy)
        hooks.systemProxy = &plugins::proxy();
    if (!hooks.events)
        hooks.events = &coreEventManager();
    if (!hooks.checkForUpdate) {
        hooks.checkForUpdate = []() -> QCoro::Task<std::optional<QVariantMap>> {
            auto result = co_await request().checkForUpdate();
            co_return result;
        };
    }
    if (!hooks.runtimeVersion)
        hooks.runtimeVersion = [] { return QSysInfo::kernelType() + u' ' + QSysInfo::currentCpuArchitecture(); };
    if (!hooks.platformBrightness)
        hooks.platformBrightness = karvo::platformBrightness;
    if (!hooks.clock)
        hooks.clock = &Clock::system();
    return hooks;
}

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
{ }

AppController::~AppController()
{
    commonPrint().setAppLogSink({});
}

void AppController::bind(ProviderContainer& ref)
{
    if (_ref)
        throw KarvoError(QStringLiteral("the controller is already attached"));
    _ref = &ref;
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
    const auto alive = guard(this);
    co_await _init();
    if (!alive)
        co_return;
    _isAttach = true;
    // The application's own lines join the in-app log list from now on.
    commonPrint().setAppLogSink([this](const QString& line, LogLevel level) {
        Log log = Log::app(line);
        log.logLevel = level;
        addLog(log);
    });
}

QCoro::Task<> AppController::_init()
{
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
    co_await _handleFailedPreference();
    if (!alive)
        co_return;
    co_await _connectCore();
    if (!alive)
        co_return;
    co_await _initCore();
    if (!alive)
        co_return;
    co_await _initStatus();
    if (!alive)
        co_return;
    ref().app().init.setValue(true);
}

QCoro::Task<> AppController::_handleFailedPreference()
{
    const auto alive = guard(this);
    if (co_await preferences().isInit())
        co_return;
    if (!alive)
        co_return;
    std::optional<QString> title = appLocalizations().tip();
    QString question = appLocalizations().cacheCorrupt();
    const std::optional<bool> answer = co_await _state.showMessage(std::move(title), std::move(question));
    if (!alive)
        co_return;
    if (answer == true)
        _hooks.deletePath(appPath().sharedPreferencesPath());
    co_await handleExit();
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
