#pragma once

#include <exception>
#include <optional>
#include <stdexcept>

#include <QTest>

#include <qcoro/qcorotask.h>

namespace karvo::test {

// Runs a task to its end on the test's event loop and rethrows what it throws (QCoro's own
// waitFor swallows exceptions and then waits forever).
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 10'000)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    runner();
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<> task, int timeoutMs = 10'000)
{
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    runner();
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
}

} // namespace karvo::test
