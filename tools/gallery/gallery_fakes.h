#pragma once

// Stand-ins the gallery's pages run on: cores that answer without a process, and one demo
// service for the gallery's lifetime.

#include <QString>

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_interface.h"
#include "core/core_messages.h"
#include "demo_service.h"
#include "platform/service_host.h"
#include "providers/provider_container.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "service/service_settings.h"

namespace karvo::gallery {

// A core that never connects: pages show the disconnected state.
class AbsentCore final : public CoreHandlerInterface
{
public:
    bool isCompleted() const override { return false; }
    QCoro::Task<QString> preload() override { co_return QString(); }
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<bool> shutdown(bool) override { co_return true; }
    QCoro::Task<bool> destroy() override { co_return true; }
    QCoro::Task<bool> waitForConnection(std::chrono::milliseconds) override { co_return false; }
    QCoro::Task<std::optional<ActionResult>> invoke(
        ActionMethod, Json, std::optional<std::chrono::milliseconds>) override
    {
        co_return std::nullopt;
    }
};

// A core that answers every command at once with an empty success.
class QuietCore final : public CoreHandlerInterface
{
public:
    bool isCompleted() const override { return true; }
    QCoro::Task<QString> preload() override { co_return QString(); }
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<bool> shutdown(bool) override { co_return true; }
    QCoro::Task<bool> destroy() override { co_return true; }
    QCoro::Task<bool> waitForConnection(std::chrono::milliseconds) override { co_return true; }
    QCoro::Task<std::optional<ActionResult>> invoke(
        ActionMethod method, Json, std::optional<std::chrono::milliseconds>) override
    {
        ActionResult result;
        result.method = method;
        result.data = Json("");
        co_return result;
    }
};

// The application's controller over a stand-in core (one of the above, or a page's own) and a
// provider container of its own: what each page's demo state is built on.
template <typename Core> struct DemoApp
{
    Core stub;
    CoreController core { stub };
    GlobalState state;
    ProviderContainer container;
    Debouncer debouncer;
    AppController controller { core, state, debouncer };

    DemoApp() { controller.bind(container); }
};

// Started on first use and signed in as the demo user; the remote configuration is fetched as
// at the application's start-up, since some pages read it.
inline standin::DemoService& demoService()
{
    static standin::DemoService* service = [] {
        auto* s = new standin::DemoService(QStringLiteral(KARVO_DEMO_FIXTURES));
        s->listen();
        setSelectedServiceBaseUrl(s->apiBaseUrl());
        setServiceSettings(ServiceSettings::forBase(s->baseUrl()));
        apiService().updateBaseUrl();
        runDetached(apiService().saveToken(s->demoToken()), QStringLiteral("gallery sign-in"));
        runDetached(configService().fetchConfig(), QStringLiteral("gallery configuration"));
        return s;
    }();
    return *service;
}

} // namespace karvo::gallery
