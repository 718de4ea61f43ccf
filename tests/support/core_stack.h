#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "providers/provider_container.h"

namespace karvo::test {

// The engine half of the application against the stand-in core: the core's socket and its
// controller, the global state, the providers and the AppController, built in the order the
// application builds them and torn down in reverse. Tests set the hooks and connect the core
// themselves, since that is where they differ.
struct CoreStack
{
    std::unique_ptr<CoreEventManager> events;
    std::unique_ptr<CoreService> service;
    std::unique_ptr<CoreController> core;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<Debouncer> debouncer;
    std::unique_ptr<AppController> controller;

    // A fresh socket path per build keeps a lingering core of the last test out of the way.
    void build(const QString& socketPath, std::chrono::milliseconds replyTimeout, DatabaseSource* database = nullptr);
    // Hooks that never end the process and hand the controller the core's events.
    ControllerHooks quietHooks() const;
    // Stops the state's timers and the core.
    void stopCore();
    // Drops everything in reverse order.
    void release();
    void tearDown()
    {
        stopCore();
        release();
    }
};

} // namespace karvo::test
