#include "controller/app_controller.h"

#include <vector>

#include "common/clock.h"
#include "common/debouncer.h"
#include "common/guard.h"
#include "common/json.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/shell.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "platform/preferences.h"
#include "proxy/proxy.h"

namespace karvo {

namespace {
// Runs a step to its end and hands back what it threw, so parallel steps all finish before
// the first failure is passed on.
struct Settled
{
    std::exception_ptr error;
};

QCoro::Task<Settled> settle(QCoro::Task<> step)
{
    Settled settled;
    try {
        co_await std::move(step);
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

QCoro::Task<> stopSystemProxy(plugins::ProxyPlatform* proxy)
{
    [[maybe_unused]] const bool stopped = co_await proxy->stopProxy();
}
} // namespace

QCoro::Task<> AppController::restoreSystem()
{
    if (_systemRestored) {
        const Completer<void> ended = _systemRestoreEnded;
        co_await ended.future();
        co_return;
    }
    _systemRestored = true;
    Completer<void> ended = _systemRestoreEnded;
    std::vector<QCoro::Task<Settled>> steps;
    if (_hooks.updateDns)
        steps.push_back(settle(_hooks.updateDns(true)));
    if (_hooks.systemProxy)
        steps.push_back(settle(stopSystemProxy(_hooks.systemProxy)));
    std::exception_ptr stepFailure;
    for (QCoro::Task<Settled>& step : steps) {
        const Settled outcome = co_await std::move(step);
        if (outcome.error && !stepFailure)
            stepFailure = outcome.error;
    }
    // Whoever waits for the restore learns only that it has ended; its failure is the first
    // caller's.
    ended.complete();
    if (stepFailure)
        std::rethrow_exception(stepFailure);
}

QCoro::Task<> AppController::flushPreferences()
{
    if (_cleared || !_debouncer.isPending(FunctionTag::savePreferences) || !isBound())
        co_return;
    _debouncer.cancel(FunctionTag::savePreferences);
    const Config document = config();
    const bool saved = co_await preferences().saveConfig(document);
    if (!saved)
        commonPrint().log(QStringLiteral("exit: the settings were not saved"), LogLevel::warning);
}

void AppController::requestExit()
{
    runDetached(handleExit(), QStringLiteral("handleExit"));
}

QCoro::Task<> AppController::handleExit()
{
    // A second quit request while the first is under way changes nothing: the first ends the
    // process.
    if (_exiting)
        co_return;
    _exiting = true;

    // Never cancelled: it ends the process even when a step below hangs.
    const auto alive = guard(this);
    clock().callLater(exitWatchdogMs, this, [self = alive] {
        if (self)
            self->finishExit();
    });

    std::exception_ptr failure;
    try {
        co_await flushPreferences();
        // Past the watchdog the exit is over: a step that ends late has nothing left to do.
        if (!alive || _exitFinished)
            co_return;
        std::vector<QCoro::Task<Settled>> steps;
        steps.push_back(settle(restoreSystem()));
        if (TrayShell* tray = _hooks.shell->tray())
            steps.push_back(settle(tray->destroy()));
        std::exception_ptr stepFailure;
        for (QCoro::Task<Settled>& step : steps) {
            const Settled outcome = co_await std::move(step);
            if (outcome.error && !stepFailure)
                stepFailure = outcome.error;
        }
        if (!alive || _exitFinished)
            co_return;
        if (stepFailure)
            std::rethrow_exception(stepFailure);
        // Ended by the application, not lost: a start still under way stops where it is.
        _life.stop();
        _hooks.events->dispose();
        co_await _core.destroy();
        commonPrint().log(QStringLiteral("exit"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Whatever failed, the core must not outlive the application nor leave its socket.
        commonPrint().log(QStringLiteral("exit: ") + errorText(failure), LogLevel::warning);
        if (!alive)
            co_return;
        endCore();
    }
    if (!alive)
        co_return;
    if (!_exitFinished) {
        co_await _hooks.exitApp();
        if (alive && !_exitFinished) {
            _exitFinished = true;
            _hooks.endProcess();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void AppController::endCore()
{
    _life.stop();
    _hooks.events->dispose();
    // The socket service ends the process and removes the socket file before it first waits.
    runDetached(_core.destroy(), QStringLiteral("destroy"));
}

void AppController::finishExit()
{
    if (_exitFinished)
        return;
    _exitFinished = true;
    commonPrint().log(QStringLiteral("exit: forced after %1 ms").arg(exitWatchdogMs), LogLevel::warning);
    endCore();
    runDetached(_hooks.exitApp(), QStringLiteral("exitApp"));
    _hooks.endProcess();
}

} // namespace karvo
