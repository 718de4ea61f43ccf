#pragma once

#include <map>
#include <optional>

#include "common/clock.h"
#include "enum/enum.h"

namespace karvo {

// At most one pending timer per tag, on one clock: the bookkeeping the debouncer and the
// throttler share. Timers still pending are cancelled with it.
class TaggedTimers
{
public:
    explicit TaggedTimers(Clock& clock)
        : _clock(clock)
    { }
    ~TaggedTimers()
    {
        for (const auto& [tag, timer] : _timers) {
            if (timer)
                _clock.cancel(*timer);
        }
    }
    TaggedTimers(const TaggedTimers&) = delete;
    TaggedTimers& operator=(const TaggedTimers&) = delete;

    void start(FunctionTag tag, qint64 delayMs, std::function<void()> callback)
    {
        _timers[tag] = _clock.callLater(delayMs, nullptr, std::move(callback));
    }
    void cancel(FunctionTag tag)
    {
        const auto it = _timers.find(tag);
        if (it == _timers.end())
            return;
        if (it->second)
            _clock.cancel(*it->second);
        it->second.reset();
    }
    void release(FunctionTag tag) { _timers.erase(tag); }
    bool isPending(FunctionTag tag) const
    {
        const auto it = _timers.find(tag);
        return it != _timers.end() && it->second.has_value();
    }

private:
    Clock& _clock;
    std::map<FunctionTag, std::optional<Clock::TimerId>> _timers;
};

} // namespace karvo
