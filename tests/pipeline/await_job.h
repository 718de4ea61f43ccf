#pragma once

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

// Runs a task to its end in a nested loop (tests only) and hands back its result or rethrows
// what it threw.
template <typename T> T awaitJob(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> result
        = QCoro::waitFor([](QCoro::Task<T> inner, std::exception_ptr& caught) -> QCoro::Task<std::optional<T>> {
              std::optional<T> value;
              try {
                  value = co_await std::move(inner);
              } catch (...) {
                  caught = std::current_exception();
              }
              co_return value;
          }(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}
