#include "controller.h"

#include "common/print.h"
#include "core/core_controller.h"
#include "providers/provider_container.h"

namespace karvo {

// The tray is drawn by the shell; until it is plugged in there is nothing to redraw.
void AppController::updateTray() { }

// The minimal orderly exit: the core goes down with its socket, then the application ends.
// The full exit (watchdog, DNS restore, system proxy, tray) belongs to the system operations.
QCoro::Task<> AppController::handleExit()
{
    std::exception_ptr failure;
    try {
        co_await _core.destroy();
        commonPrint().log(QStringLiteral("exit"));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await _hooks.exitApp();
    if (failure)
        std::rethrow_exception(failure);
}

// The update check runs with the service client; nothing to check before it exists.
QCoro::Task<> AppController::autoCheckUpdate()
{
    co_return;
}

} // namespace karvo
