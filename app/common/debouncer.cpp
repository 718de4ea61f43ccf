#include "common/debouncer.h"

#include "common/error.h"
#include "common/print.h"

namespace karvo {

Debouncer::Debouncer(Clock& clock)
    : _clock(clock)
{ }

Debouncer::~Debouncer()
{
    for (const auto& [tag, timer] : _operations) {
        if (timer)
            _clock.cancel(*timer);
    }
}

void Debouncer::call(FunctionTag tag, std::function<void()> function, std::optional<std::chrono::milliseconds> duration)
{
    cancel(tag);
    const auto delay = duration.value_or(defaultDuration);
    _operations[tag] = _clock.callLater(delay.count(), nullptr, [this, tag, function = std::move(function)] {
        _operations.erase(tag);
        detail::runTimed(tag, function);
    });
}

void Debouncer::cancel(FunctionTag tag)
{
    const auto it = _operations.find(tag);
    if (it == _operations.end())
        return;
    if (it->second)
        _clock.cancel(*it->second);
    it->second.reset();
}

bool Debouncer::isPending(FunctionTag tag) const
{
    const auto it = _operations.find(tag);
    return it != _operations.end() && it->second.has_value();
}

Debouncer& debouncer()
{
    static Debouncer instance;
    return instance;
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
