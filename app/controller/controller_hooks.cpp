#include "controller/controller_hooks.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QSysInfo>

#include "common/clock.h"
#include "common/error.h"
#include "common/file_ext.h"
#include "common/latest_queue.h"
#include "controller/shell.h"
#include "core/core_event_manager.h"
#include "l10n/app_localizations.h"
#include "platform/dns.h"
#include "platform/request.h"
#include "platform/system.h"
#include "providers/app_providers.h"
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
            throw KarvoError(l10n().checkError());
            co_return std::nullopt;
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

} // namespace karvo
