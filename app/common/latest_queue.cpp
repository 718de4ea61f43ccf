#include "common/latest_queue.h"

#include "common/error.h"
#include "common/print.h"
#include "common/task.h"

namespace karvo {

LatestQueue::LatestQueue(QString name)
    : _name(std::move(name))
{ }

QCoro::Task<bool> LatestQueue::submit(Job job)
{
    if (_running) {
        if (!_pending)
            _pending.emplace();
        // Whoever waited for the replaced change now waits for this one.
        _pending->job = std::move(job);
        const Completer<bool> done = _pending->done;
        co_return co_await done.future();
    }
    _running = true;
    const bool result = co_await runGuarded(std::move(job));
    if (_pending)
        runDetached(drain(), _name);
    else
        _running = false;
    co_return result;
}

QCoro::Task<bool> LatestQueue::runGuarded(Job job)
{
    try {
        co_return co_await job();
    } catch (...) {
        commonPrint().log(_name + QStringLiteral(": ") + errorText(std::current_exception()), LogLevel::warning);
    }
    co_return false;
}

QCoro::Task<> LatestQueue::drain()
{
    while (_pending) {
        Pending next = std::move(*_pending);
        _pending.reset();
        const bool result = co_await runGuarded(std::move(next.job));
        // Its waiters may ask for another change right here; the loop then runs it too.
        next.done.complete(result);
    }
    _running = false;
}

} // namespace karvo
