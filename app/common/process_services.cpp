#include "common/process_services.h"

#include <vector>

namespace karvo {

namespace {

struct Registry
{
    std::vector<std::function<void()>> destroyers;
    bool shutDown = false;
};

// Never destroyed itself: a process that ends without shutdown() (a crash path, a tool that
// never ran the event loop) leaves its services alone instead of destroying them after the
// application object.
Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

void ProcessServices::keepDeleter(std::function<void()> destroy)
{
    registry().destroyers.push_back(std::move(destroy));
}

void ProcessServices::shutdown()
{
    Registry& r = registry();
    // A service's destructor may still create or use another: take them one at a time.
    while (!r.destroyers.empty()) {
        std::function<void()> destroy = std::move(r.destroyers.back());
        r.destroyers.pop_back();
        destroy();
    }
    r.shutDown = true;
}

bool ProcessServices::isShutDown()
{
    return registry().shutDown;
}

} // namespace karvo
