#include "controller/app_controller.h"

#include <QTimer>

#include "common/clock.h"
#include "common/future_ext.h"
#include "common/guard.h"
#include "common/json.h"
#include "common/print.h"
#include "controller/shell.h"
#include "platform/preferences.h"
#include "platform/utils.h"
#include "providers/provider_container.h"

namespace karvo {

namespace {
QCoro::Task<> waitOn(Clock& clock, qint64 delayMs, QObject* context)
{
    Completer<void> done;
    clock.callLater(delayMs, context, [done]() mutable { done.complete(); });
    co_await done.future();
}
} // namespace

Clock& AppController::clock() const
{
    return *_hooks.clock;
}

QCoro::Task<> AppController::handleBackOrExit()
{
    if (ref().app().backBlock.value()) {
        // Said in the log: a window that will not close or hide is otherwise a mystery.
        commonPrint().log(QStringLiteral("back or exit held back: a page is in search mode"));
        co_return;
    }
    if (ref().settings().appSetting.value().minimizeOnExit) {
        // A refused save is reported as false; the window hides all the same.
        const Config document = config();
        const auto alive = guard(this);
        if (!_cleared) {
            [[maybe_unused]] const bool saved = co_await preferences().saveConfig(document);
            if (!alive)
                co_return;
        }
        co_await _hooks.backApp();
        co_return;
    }
    co_await handleExit();
}

void AppController::updateTray()
{
    TrayShell* tray = _hooks.shell->tray();
    if (!tray)
        return;
    const QList<Traffic> traffics = ref().app().traffics.value().list();
    const Traffic traffic = traffics.isEmpty() ? Traffic {} : traffics.last();
    TrayState state = ref().derived().trayState().value();
    runDetached(tray->update(std::move(state), traffic), QStringLiteral("updateTray"));
}

void AppController::updateAutoLaunch()
{
    ref().settings().appSetting.update([](const AppSettingProps& setting) {
        AppSettingProps next = setting;
        next.autoLaunch = !next.autoLaunch;
        return next;
    });
}

void AppController::updateSystemProxy()
{
    ref().settings().networkSetting.update([](const NetworkProps& setting) {
        NetworkProps next = setting;
        next.systemProxy = !next.systemProxy;
        return next;
    });
}

void AppController::updateTun()
{
    ref().settings().patchClashConfig.update([](const ClashConfig& patch) {
        ClashConfig next = patch;
        next.tun.enable = !next.tun.enable;
        return next;
    });
}

void AppController::updateSpeedStatistics()
{
    ref().settings().appSetting.update([](const AppSettingProps& setting) {
        AppSettingProps next = setting;
        next.showTrayTitle = !next.showTrayTitle;
        return next;
    });
}

void AppController::updateViewSize(QSizeF size)
{
    // After the current frame: never change a holder while a view is being built.
    QTimer::singleShot(0, this, [self = guard(this), size] {
        if (self)
            self->ref().app().viewSize.setValue(size);
    });
}

void AppController::updateBrightness()
{
    QTimer::singleShot(0, this, [self = guard(this)] {
        if (self)
            self->ref().app().systemBrightness.setValue(self->_hooks.platformBrightness());
    });
}

QCoro::Task<> AppController::updateLocalIp()
{
    Holder<std::optional<QString>>& localIp = ref().app().localIp;
    localIp.setValue(std::nullopt);
    co_await waitOn(clock(), 300, this);
    localIp.setValue(getLocalIpAddress());
}

void AppController::backBlock()
{
    ref().app().backBlock.setValue(true);
}

void AppController::unBackBlock()
{
    ref().app().backBlock.setValue(false);
}

} // namespace karvo
