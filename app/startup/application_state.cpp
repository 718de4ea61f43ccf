#include "startup/application_state.h"

#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "platform/launch.h"

namespace karvo {

ApplicationState::Hooks ApplicationState::forController(AppController& controller, ProviderContainer& container)
{
    Hooks hooks;
    hooks.attach = [&controller, &container]() { return controller.attach(container); };
    hooks.autoUpdateProfiles = [&controller]() { return controller.autoUpdateProfiles(); };
    hooks.initApp = [] { return InitService::initApp(); };
    hooks.destroyCore = [&controller]() -> QCoro::Task<> {
        // Ended by the application, not lost: a start still under way stops where it is.
        controller.life().stop();
        co_await controller.core().destroy();
    };
    hooks.handleExit = [&controller]() { return controller.handleExit(); };
    hooks.restoreSystem = [&controller]() { return controller.restoreSystem(); };
    hooks.updateLocalIp = [&controller]() { return controller.updateLocalIp(); };
    hooks.addCheckIp = [&controller] { controller.addCheckIp(); };
    return hooks;
}

ApplicationState::ApplicationState(Hooks hooks, Clock& clock, QObject* parent)
    : QObject(parent)
    , _hooks(std::move(hooks))
    , _clock(clock)
{ }

ApplicationState::~ApplicationState()
{
    if (_autoUpdateTimer)
        _clock.cancel(*_autoUpdateTimer);
}

QCoro::Task<> ApplicationState::onFirstFrame()
{
    if (_hooks.hasContext && !_hooks.hasContext()) {
        if (_hooks.exitProcess)
            _hooks.exitProcess();
        co_return;
    }
    co_await _hooks.attach();
    // A quit request that came while attaching has already begun the tear-down.
    if (_disposing)
        co_return;
    _autoUpdateProfilesTask();
    _initServiceAsync();
}

void ApplicationState::_autoUpdateProfilesTask()
{
    _autoUpdateTimer = _clock.callLater(autoUpdateIntervalMs, this, [this] {
        _autoUpdateTimer.reset();
        runDetached(runAutoUpdate(), QStringLiteral("autoUpdateProfiles"));
    });
}

QCoro::Task<> ApplicationState::runAutoUpdate()
{
    const auto alive = guard(this);
    co_await _hooks.autoUpdateProfiles();
    // A run that failed threw above: no next period after a failure.
    if (alive && !_disposing)
        _autoUpdateProfilesTask();
}

void ApplicationState::_initServiceAsync()
{
    if (!_hooks.initApp)
        return;
    auto run = [](std::function<QCoro::Task<>()> initApp) -> QCoro::Task<> {
        try {
            co_await initApp();
        } catch (...) {
            commonPrint().log(QStringLiteral("异步初始化服务失败: ") + errorText(std::current_exception()));
        }
    };
    runDetached(run(_hooks.initApp), QStringLiteral("initServiceAsync"));
}

void ApplicationState::onConnectivityChanged(const QStringList& kinds)
{
    commonPrint().log(QStringLiteral("connectivityChanged [") + kinds.join(QStringLiteral(", ")) + u']');
    if (_hooks.updateLocalIp)
        runDetached(_hooks.updateLocalIp(), QStringLiteral("updateLocalIp"));
    const bool hasVpn = kinds.contains(QStringLiteral("vpn"));
    // A change in VPN presence is usually our own TUN mode coming or going: no IP check then.
    if (hasVpn == _lastHasVpn && _hooks.addCheckIp)
        _hooks.addCheckIp();
    _lastHasVpn = hasVpn;
}

QCoro::Task<> ApplicationState::dispose()
{
    if (_disposing)
        co_return;
    _disposing = true;
    // Stopping the core waits for its server, which may never have been bound when the request
    // comes early in start-up: whatever hangs, the process still ends.
    if (_hooks.exitProcess)
        _clock.callLater(exitWatchdogMs, this, _hooks.exitProcess);
    if (_autoUpdateTimer) {
        _clock.cancel(*_autoUpdateTimer);
        _autoUpdateTimer.reset();
    }
    const auto alive = guard(this);
    if (_hooks.restoreSystem) {
        try {
            co_await _hooks.restoreSystem();
        } catch (...) {
            commonPrint().log(QStringLiteral("dispose: ") + errorText(std::current_exception()), LogLevel::warning);
        }
        if (!alive)
            co_return;
    }
    try {
        co_await _hooks.destroyCore();
    } catch (...) {
        commonPrint().log(QStringLiteral("dispose: ") + errorText(std::current_exception()), LogLevel::warning);
    }
    if (!alive)
        co_return;
    co_await _hooks.handleExit();
}

} // namespace karvo

#include "moc_application_state.cpp"
