#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "common/clock.h"
#include "common/tagged_timers.h"
#include "enum/enum.h"

namespace karvo {

// Lets at most one call per key through in each window of the duration: the first call of a
// burst wins, run at once with `fire` (leading edge) or when the window closes without it.
class Throttler
{
public:
    static constexpr std::chrono::milliseconds defaultDuration { 600 };

    explicit Throttler(Clock& clock = Clock::system());
    Throttler(const Throttler&) = delete;
    Throttler& operator=(const Throttler&) = delete;

    // True when the call was dropped because the key is busy, false when it was accepted.
    bool call(FunctionTag tag, std::function<void()> function, std::chrono::milliseconds duration = defaultDuration,
        bool fire = false);
    void cancel(FunctionTag tag);

    bool isPending(FunctionTag tag) const;

private:
    void release(FunctionTag tag);

    TaggedTimers _timers;
};

// The process-wide throttler on the system clock.
Throttler& throttler();

} // namespace karvo
