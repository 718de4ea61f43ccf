#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace karvo {

// Starts a task that nobody awaits. What it throws is caught and logged with `what`:
// nothing may throw into the event loop. The task runs on as its own owner until done.
void runDetached(QCoro::Task<> task, QString what);

template <typename T>
void runDetached(QCoro::Task<T> task, QString what)
{
    runDetached([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)),
        std::move(what));
}

} // namespace karvo
