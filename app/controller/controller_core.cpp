#include "controller/app_controller.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "common/guard.h"
#include "common/print.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"

namespace karvo {

namespace {
QCoro::Task<> delay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<QString> preloadInto(CoreController& core)
{
    co_return co_await core.preload();
}
} // namespace

QCoro::Task<> AppController::_connectCore()
{
    const auto alive = guard(this);
    // A restart has begun its run already; at start-up this is the first.
    const quint64 run = _life.state() == CoreLifeState::starting ? _life.run() : _life.begin();
    // Both at once: the step takes at least 300 ms, so the status never flickers.
    QCoro::Task<QString> preload = preloadInto(_core);
    co_await delay(std::chrono::milliseconds(300));
    const QString message = co_await std::move(preload);
    if (!alive || !_life.isLive(run))
        co_return; // lost meanwhile (told already), or a newer start took over
    if (!message.isEmpty()) {
        coreLost(message);
        co_return;
    }
    // Connected, unless the core went again already: the socket service reports that loss,
    // with its cause.
    if (_core.isCompleted())
        _life.connected(run);
}

QCoro::Task<> AppController::_initCore()
{
    const auto alive = guard(this);
    const quint64 run = _life.run();
    if (!_life.isLive(run) || _life.state() == CoreLifeState::starting) {
        commonPrint().log(QStringLiteral("KarvoCore is not connected: it is not initialised"), LogLevel::warning);
        co_return;
    }
    const bool isInit = co_await _core.isInit();
    // A core gone meanwhile is reported by the socket service; nothing more goes to it, nor to
    // the core that may follow it.
    if (!alive || !_life.isLive(run) || !_core.isCompleted())
        co_return;
    const int version = ref().app().version.value();
    if (isInit) {
        co_await updateGroups();
        if (alive)
            _life.setUp(run);
        co_return;
    }
    const bool initialised = co_await _core.init(version);
    if (!alive || !_life.isLive(run) || !_core.isCompleted())
        co_return;
    // A core that cannot be initialised cannot run the proxy: it counts as lost.
    if (initialised)
        _life.setUp(run);
    else
        coreLost(l10n().coreNotInitialised());
}

QCoro::Task<bool> AppController::tryStartCore()
{
    const auto alive = guard(this);
    // A start under way (at start-up, or a restart) is waited for, not started over.
    if (_life.inTransition()) {
        co_await _life.settled();
        if (!alive)
            co_return false;
    }
    if (_core.isCompleted() && _life.isRunning())
        co_return false;
    co_await restartCore(true);
    co_return alive.alive();
}

QCoro::Task<> AppController::restartCore(bool start)
{
    const auto alive = guard(this);
    // Asked to start the proxy: that is the wish from now on, unless the user stops it meanwhile.
    if (start)
        _life.setStartWanted(true);
    const quint64 run = _life.begin();
    co_await _core.shutdown(true);
    if (!alive || !_life.isLive(run))
        co_return;
    co_await _connectCore();
    if (!alive || !_life.isLive(run) || isExiting())
        co_return;
    co_await _initCore();
    if (!alive || !_life.isRunning(run) || isExiting())
        co_return;
    // The user's wish as it is now: a stop or a start pressed during the restart wins. A
    // restart after a loss keeps the wish of the proxy that ran on the lost core.
    if (_life.startWanted() || isStart())
        co_await updateStatus(true, true);
    else
        co_await applyProfile(true);
}

bool AppController::coreTakesCommands() const
{
    return _core.isCompleted() && !_life.inTransition();
}

bool AppController::coreLost(const QString& cause)
{
    if (!_life.lose(cause))
        return false;
    markCoreLost();
    return true;
}

void AppController::markCoreLost()
{
    _state.clearStarted();
    _state.stopUpdateTasks();
    if (!isBound())
        return;
    // The lost core's counters went with it; a new core starts from zero.
    AppProviders& app = ref().app();
    app.traffics.clear();
    app.totalTraffic.setValue(Traffic {});
    app.runTime.setValue(std::nullopt);
}

QCoro::Task<Result<bool>> AppController::_requestAdmin(bool enableTun)
{
    Holder<bool>& realTun = ref().app().realTunEnable;
    const bool real = realTun.value();
    if (enableTun == real || real) {
        realTun.setValue(enableTun);
        co_return Result<bool>::success(enableTun);
    }
    const auto alive = guard(this);
    const AuthorizeCode code = co_await _hooks.authorizeCore();
    if (!alive)
        co_return Result<bool>::error(QString());
    switch (code) {
    case AuthorizeCode::none:
        ref().app().realTunEnable.setValue(true);
        co_return Result<bool>::success(true);
    case AuthorizeCode::success:
        co_await restartCore();
        co_return Result<bool>::error(QString());
    case AuthorizeCode::error:
        break;
    }
    ref().app().realTunEnable.setValue(false);
    co_return Result<bool>::success(false);
}

} // namespace karvo
