#include "common/debouncer.h"

#include "common/error.h"
#include "common/print.h"
#include "common/process_services.h"

namespace karvo {

Debouncer::Debouncer(Clock& clock)
    : _timers(clock)
{ }

void Debouncer::call(FunctionTag tag, std::function<void()> function, std::optional<std::chrono::milliseconds> duration)
{
    cancel(tag);
    const auto delay = duration.value_or(defaultDuration);
    _timers.start(tag, delay.count(), [this, tag, function = std::move(function)] {
        _timers.release(tag);
        detail::runTimed(tag, function);
    });
}

void Debouncer::cancel(FunctionTag tag)
{
    _timers.cancel(tag);
}

bool Debouncer::isPending(FunctionTag tag) const
{
    return _timers.isPending(tag);
}

Debouncer& debouncer()
{
    static Debouncer* const instance = ProcessServices::keep(std::make_unique<Debouncer>());
    return *instance;
}

void detail::runTimed(FunctionTag tag, const std::function<void()>& function)
{
    try {
        function();
    } catch (...) {
        commonPrint().log(
            enumText(tag) + QStringLiteral(" ===> ") + errorText(std::current_exception()), LogLevel::warning);
    }
}

} // namespace karvo
