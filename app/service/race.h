#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "common/future_ext.h"
#include "common/print.h"

namespace karvo::service {

// The first result that is not none among tasks that already run, by the time each ends;
// none when all ended without one. A task that fails counts as ending with none. Results
// that come later are dropped; nothing is cancelled.
template <typename T> QCoro::Task<std::optional<T>> firstNonNull(std::vector<QCoro::Task<std::optional<T>>> tasks)
{
    if (tasks.empty())
        co_return std::nullopt;
    struct State
    {
        Completer<std::optional<T>> done;
        size_t finished = 0;
        size_t total = 0;
    };
    auto state = std::make_shared<State>();
    state->total = tasks.size();
    for (QCoro::Task<std::optional<T>>& task : tasks) {
        // Each watcher frees itself when its task ends, also after the race is decided.
        [[maybe_unused]] auto watcher
            = [](QCoro::Task<std::optional<T>> running, std::shared_ptr<State> shared) -> QCoro::Task<> {
            std::optional<T> result;
            try {
                result = co_await std::move(running);
            } catch (...) {
                commonPrint().log(QStringLiteral("race: a candidate failed: ") + errorText(std::current_exception()),
                    LogLevel::warning);
                result.reset();
            }
            ++shared->finished;
            if (shared->done.isCompleted())
                co_return;
            if (result)
                shared->done.complete(std::move(result));
            else if (shared->finished == shared->total)
                shared->done.complete(std::nullopt);
        }(std::move(task), state);
    }
    co_return co_await state->done.future();
}

} // namespace karvo::service
