#include "controller/app_controller.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "common/guard.h"
#include "common/print.h"
#include "core/core_controller.h"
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
    ref().app().coreStatus.setValue(CoreStatus::connecting);
    // Both at once: the step takes at least 300 ms, so the status never flickers.
    QCoro::Task<QString> preload = preloadInto(_core);
    co_await delay(std::chrono::milliseconds(300));
    const QString message = co_await std::move(preload);
    if (!alive)
        co_return;
    AppProviders& app = ref().app();
    if (!message.isEmpty()) {
        app.coreStatus.setValue(CoreStatus::disconnected);
        _state.showNotifier(message);
    } else {
        app.coreStatus.setValue(CoreStatus::connected);
    }
}

QCoro::Task<> AppController::_initCore()
{
    const auto alive = guard(this);
    const bool isInit = co_await _core.isInit();
    if (!alive)
        co_return;
    const int version = ref().app().version.value();
    if (isInit) {
        co_await updateGroups();
        co_return;
    }
    const bool initialised = co_await _core.init(version);
    if (!alive)
        co_return;
    if (!initialised) {
        // The reason (no answer, a lost connection) is in the log already.
        const QString message = QStringLiteral("KarvoCore could not be initialised");
        commonPrint().log(message, LogLevel::error);
        _state.showNotifier(message);
    }
}

QCoro::Task<bool> AppController::tryStartCore()
{
    if (_core.isCompleted())
        co_return false;
    const auto alive = guard(this);
    co_await restartCore(true);
    co_return alive.alive();
}

QCoro::Task<> AppController::restartCore(bool start)
{
    const auto alive = guard(this);
    ref().app().coreStatus.setValue(CoreStatus::disconnected);
    co_await _core.shutdown(true);
    if (!alive)
        co_return;
    co_await _connectCore();
    if (!alive)
        co_return;
    co_await _initCore();
    if (!alive)
        co_return;
    if (start || isStart())
        co_await updateStatus(true, true);
    else
        co_await applyProfile(true);
}

void AppController::markCoreLost()
{
    _state.startTime.reset();
    _state.stopUpdateTasks();
    if (!isBound())
        return;
    _core.resetTraffic();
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
