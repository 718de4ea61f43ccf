#include "common/throttler.h"

#include "common/debouncer.h"

namespace karvo {

Throttler::Throttler(Clock& clock)
    : _clock(clock)
{ }

Throttler::~Throttler()
{
    for (const auto& [tag, timer] : _operations) {
        if (timer)
            _clock.cancel(*timer);
    }
}

bool Throttler::call(FunctionTag tag, std::function<void()> function, std::chrono::milliseconds duration, bool fire)
{
    if (isPending(tag))
        return true;
    if (fire) {
        // The window opens before the function runs, so a call it makes under the same key
        // is dropped like any other call inside the window, and a throw (which goes to the
        // caller, whose call this is) leaves the window in place.
        _operations[tag] = _clock.callLater(duration.count(), nullptr, [this, tag] { release(tag); });
        function();
    } else {
        _operations[tag] = _clock.callLater(duration.count(), nullptr, [this, tag, function = std::move(function)] {
            detail::runTimed(tag, function);
            release(tag);
        });
    }
    return false;
}

void Throttler::cancel(FunctionTag tag)
{
    const auto it = _operations.find(tag);
    if (it == _operations.end())
        return;
    if (it->second)
        _clock.cancel(*it->second);
    it->second.reset();
}

bool Throttler::isPending(FunctionTag tag) const
{
    const auto it = _operations.find(tag);
    return it != _operations.end() && it->second.has_value();
}

void Throttler::release(FunctionTag tag)
{
    _operations.erase(tag);
}

Throttler& throttler()
{
    static Throttler instance;
    return instance;
}

} // namespace karvo
