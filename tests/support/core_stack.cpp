#include "core_stack.h"

#include "await_task.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace karvo::test {

void CoreStack::build(const QString& socketPath, std::chrono::milliseconds replyTimeout, DatabaseSource* database)
{
    events = std::make_unique<CoreEventManager>();
    service
        = std::make_unique<CoreService>(socketPath, qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, *events);
    CoreTimeouts timeouts;
    timeouts.connect = 3s;
    timeouts.reply = replyTimeout;
    service->setTimeouts(timeouts);
    core = std::make_unique<CoreController>(*service);
    state = std::make_unique<GlobalState>();
    state->setCoreController(core.get());
    container = std::make_unique<ProviderContainer>(QList<ProviderOverride> {}, database);
    debouncer = std::make_unique<Debouncer>();
    controller = std::make_unique<AppController>(*core, *state, *debouncer);
}

ControllerHooks CoreStack::quietHooks() const
{
    ControllerHooks hooks;
    hooks.exitApp = []() -> QCoro::Task<> { co_return; };
    hooks.events = events.get();
    return hooks;
}

void CoreStack::stopCore()
{
    if (state)
        state->stopUpdateTasks();
    if (service)
        awaitTask(service->destroy());
}

void CoreStack::release()
{
    controller.reset();
    debouncer.reset();
    container.reset();
    state.reset();
    core.reset();
    service.reset();
    events.reset();
}

} // namespace karvo::test
