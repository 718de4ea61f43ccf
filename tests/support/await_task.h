#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <qcoro/qcorotask.h>

namespace karvo::test {

namespace detail {

template <typename T> struct AwaitState
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
};

// The runner owns its task and shares the outcome: when the caller gives up after a time-out,
// a task that finishes later still writes into live state, never into the caller's frame.
template <typename T> QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.emplace(true);
        } else {
            T value = co_await std::move(task);
            state->result.emplace(std::move(value));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

} // namespace detail

// Runs a task to its end on the test's event loop and rethrows what it throws (QCoro's own
// waitFor swallows exceptions and then waits forever).
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 10'000)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::runToEnd(std::move(task), state);
    // Sleeps until the next event instead of polling: QTest::qWaitFor naps 10 ms between
    // rounds, and a request to an in-process server needs several rounds.
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // ends the wait for events at the deadline
    wake.setSingleShot(true);
    wake.start(timeoutMs);
    while (!state->done) {
        if (deadline.hasExpired())
            throw std::runtime_error("task did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

// A task left running while the test drives the window (a page or dialog awaiting the user):
// whether it has ended and the value it ended with.
struct PendingResult
{
    bool done = false;
    QVariant value;
};

inline std::shared_ptr<PendingResult> startTask(QCoro::Task<QVariant> task)
{
    auto pending = std::make_shared<PendingResult>();
    [](std::shared_ptr<PendingResult> result, QCoro::Task<QVariant> started) -> QCoro::Task<> {
        result->value = co_await std::move(started);
        result->done = true;
    }(pending, std::move(task));
    return pending;
}

} // namespace karvo::test
