#pragma once

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include <QScopeGuard>

#include <qcoro/qcorotask.h>

#include "common/clock.h"
#include "common/error.h"

namespace karvo {

// A value or error set once from outside and awaited by any number of coroutines. Waiters
// resume inside the call that completes it.
template <typename T> class Completer
{
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

private:
    // Declared before the awaiter that names it (clang looks it up where it is named).
    struct State
    {
        bool completed = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    Completer()
        : _state(std::make_shared<State>())
    { }

    bool isCompleted() const { return _state->completed; }

    // Completing twice is a programming error: use safeCompleter where a second completion
    // may legitimately happen (a reply that races a time-out).
    void complete(Stored value = Stored {})
    {
        ensureOpen();
        _state->value.emplace(std::move(value));
        finish();
    }

    void completeError(std::exception_ptr error)
    {
        ensureOpen();
        _state->error = std::move(error);
        finish();
    }

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<typename Completer::State> state, bool take = false)
            : _state(std::move(state))
            , _take(take)
        { }
        bool await_ready() const noexcept { return _state->completed; }
        void await_suspend(std::coroutine_handle<> waiter) { _state->waiters.push_back(waiter); }
        T await_resume() const
        {
            if (_state->error)
                std::rethrow_exception(_state->error);
            if constexpr (!std::is_void_v<T>) {
                if (_take)
                    return std::move(*_state->value);
                return *_state->value;
            }
        }

    private:
        std::shared_ptr<typename Completer::State> _state;
        bool _take;
    };

    // Awaitable by co_await; each waiter gets its own copy of the value.
    Awaiter future() const { return Awaiter(_state); }
    // For a completer with one waiter only: the value is moved to it, not copied (a reply
    // of megabytes). Nothing may read the value after.
    Awaiter take() const { return Awaiter(_state, true); }

private:
    void ensureOpen() const
    {
        if (_state->completed)
            throw KarvoError(QStringLiteral("Future already completed"));
    }

    void finish()
    {
        _state->completed = true;
        auto waiters = std::move(_state->waiters);
        _state->waiters.clear();
        // Keep the state alive while waiters run: one of them may drop the last completer.
        const auto keep = _state;
        for (auto waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> _state;
};

// Completes unless already completed; never fails.
template <typename T> void safeCompleter(Completer<T>& completer, typename Completer<T>::Stored value = {})
{
    if (!completer.isCompleted())
        completer.complete(std::move(value));
}

namespace detail {
template <typename T> void safeCompleteError(Completer<T>& completer, std::exception_ptr error)
{
    if (!completer.isCompleted())
        completer.completeError(std::move(error));
}

// Forwards the task's outcome to the completer, if nothing completed it first.
template <typename T> QCoro::Task<> completeFrom(QCoro::Task<T> task, Completer<T> completer)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            safeCompleter(completer);
        } else {
            T value = co_await std::move(task);
            safeCompleter(completer, std::move(value));
        }
    } catch (...) {
        safeCompleteError(completer, std::current_exception());
    }
}

template <typename Fn> using TaskResult = typename QCoro::detail::isTask<std::invoke_result_t<Fn>>::return_type;
} // namespace detail

// Runs the task until its result no longer asks for a retry, at most three times with no pause
// between runs; an error from the task ends it at once.
template <typename Fn, typename RetryIf, typename T = detail::TaskResult<Fn>>
QCoro::Task<T> retry(Fn task, RetryIf retryIf)
{
    constexpr int maxAttempts = 3;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        T result = co_await task();
        if (!retryIf(result))
            co_return result;
    }
    throw KarvoError(QStringLiteral("retry error"));
}

inline constexpr std::chrono::milliseconds defaultFutureTimeout { std::chrono::seconds(180) };

// Limits `future` to the time-out: its own result when it finishes first, else `onTimeout`'s.
// `onLast` runs once, 300 ms after the deadline, whether or not the future was in time, so it
// must be harmless after a completion (the core bridge uses it to forget a pending request).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> future, std::function<void()> onLast, std::function<T()> onTimeout,
    std::optional<std::chrono::milliseconds> timeout = std::nullopt, Clock& clock = Clock::system())
{
    static_assert(!std::is_void_v<T>, "withTimeout needs a result to give on time-out");
    const auto deadline = timeout.value_or(defaultFutureTimeout);
    clock.callLater(deadline.count() + 300, nullptr, std::move(onLast));

    Completer<T> completer;
    const auto timer
        = clock.callLater(deadline.count(), nullptr, [completer, onTimeout = std::move(onTimeout)]() mutable {
              if (completer.isCompleted())
                  return;
              try {
                  completer.complete(onTimeout());
              } catch (...) {
                  completer.completeError(std::current_exception());
              }
          });
    const auto stopTimer = qScopeGuard([&clock, timer] { clock.cancel(timer); });
    [[maybe_unused]] auto driver = detail::completeFrom(std::move(future), completer);
    // This coroutine is the completer's only waiter.
    co_return co_await completer.take();
}

} // namespace karvo
