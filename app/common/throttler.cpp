#include "common/throttler.h"

#include "common/debouncer.h"
#include "common/process_services.h"

namespace karvo {

Throttler::Throttler(Clock& clock)
    : _timers(clock)
{ }

bool Throttler::call(FunctionTag tag, std::function<void()> function, std::chrono::milliseconds duration, bool fire)
{
    if (isPending(tag))
        return true;
    if (fire) {
        // The window opens before the function runs, so a call it makes under the same key
        // is dropped like any other call inside the window, and a throw (which goes to the
        // caller, whose call this is) leaves the window in place.
        _timers.start(tag, duration.count(), [this, tag] { release(tag); });
        function();
    } else {
        _timers.start(tag, duration.count(), [this, tag, function = std::move(function)] {
            detail::runTimed(tag, function);
            release(tag);
        });
    }
    return false;
}

void Throttler::cancel(FunctionTag tag)
{
    _timers.cancel(tag);
}

bool Throttler::isPending(FunctionTag tag) const
{
    return _timers.isPending(tag);
}

void Throttler::release(FunctionTag tag)
{
    _timers.release(tag);
}

Throttler& throttler()
{
    static Throttler* const instance = ProcessServices::keep(std::make_unique<Throttler>());
    return *instance;
}

} // namespace karvo
