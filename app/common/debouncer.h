#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "common/clock.h"
#include "common/tagged_timers.h"
#include "enum/enum.h"

namespace karvo {

// Collapses a burst of calls under one key into its last call, run once the burst has been
// quiet for the duration (trailing edge). Keys are independent.
class Debouncer
{
public:
    static constexpr std::chrono::milliseconds defaultDuration { 600 };

    explicit Debouncer(Clock& clock = Clock::system());
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // The function carries its own arguments, so the last call's arguments win.
    void call(FunctionTag tag, std::function<void()> function,
        std::optional<std::chrono::milliseconds> duration = std::nullopt);
    void cancel(FunctionTag tag);

    bool isPending(FunctionTag tag) const;

private:
    TaggedTimers _timers;
};

// The process-wide debouncer on the system clock.
Debouncer& debouncer();

namespace detail {
// Runs a debounced or throttled function from its timer. A throw must not reach the Qt
// event loop, so it is logged there instead, under the job's key.
void runTimed(FunctionTag tag, const std::function<void()>& function);
} // namespace detail

} // namespace karvo
