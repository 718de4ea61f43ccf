#pragma once

// One lifetime for the process-wide services (the database and its thread, the HTTP client,
// the core link, the controller, the state, the shell, the timers): each is created on first
// use, which the start-up sequence makes a fixed order, and kept here; shutdown() destroys them
// newest first, so a service always goes before the services it was built on. The entry point
// (and every test's main) calls shutdown() before the application object goes.
//
// Leaf foundations that own no Qt object (the log sink, the paths, the clock, the id
// generator) stay plain function statics: everything may log to them until the very end.

#include <functional>
#include <memory>

namespace karvo {

class ProcessServices
{
public:
    // Keeps `service` until shutdown and answers it. Use it to initialise a function-local
    // static pointer in the service's accessor.
    template <typename T> static T* keep(std::unique_ptr<T> service)
    {
        T* raw = service.get();
        keepDeleter([owned = std::shared_ptr<T>(std::move(service))]() mutable { owned.reset(); });
        return raw;
    }

    // Destroys every kept service, newest first. Accessors must not be used afterwards.
    static void shutdown();
    static bool isShutDown();

private:
    static void keepDeleter(std::function<void()> destroy);
};

} // namespace karvo
