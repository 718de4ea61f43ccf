#pragma once

// One job on a pool thread, awaited: the input moves in, the result (or what the job threw)
// comes back to the caller's thread. A job reads nothing but its input.

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace karvo {

namespace detail {

// What a job body produced: its value, or what it threw. Carrying the exception by hand
// keeps the caller's error intact instead of QFuture's wrapper for unknown exception types;
// the value is shared, not copied, as QFuture hands results out by copy.
template <typename R> struct JobOutcome
{
    std::shared_ptr<R> value;
    std::exception_ptr error;
};

} // namespace detail

// Runs `body(input)` on a pool thread and resumes the caller with its result, or rethrows
// what the body threw. The input is moved into the job; nothing else crosses over.
template <typename Body, typename Input, typename R = std::invoke_result_t<Body, Input>>
QCoro::Task<R> runInWorker(Body body, Input input)
{
    auto job = [body = std::move(body), input = std::move(input)]() mutable {
        detail::JobOutcome<R> outcome;
        try {
            outcome.value = std::make_shared<R>(body(std::move(input)));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    };
    detail::JobOutcome<R> outcome = co_await QtConcurrent::run(std::move(job));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace karvo
