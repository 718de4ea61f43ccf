#include "common/clock.h"

#include <chrono>

#include <QCoreApplication>
#include <QTimer>

namespace karvo {

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 SystemClock::steadyMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Clock::TimerId SystemClock::callLater(qint64 delayMs, QObject* context, std::function<void()> callback)
{
    const TimerId id = _next++;
    // A timer for no object in particular belongs to the application, so one still pending
    // when the application ends goes with it.
    auto* timer = new QTimer(context ? context : QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    _timers[id] = timer;
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, callback = std::move(callback)] {
        _timers.erase(id);
        timer->deleteLater();
        callback();
    });
    timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    const auto it = _timers.find(id);
    if (it == _timers.end())
        return;
    if (auto* timer = qobject_cast<QTimer*>(it->second.data())) {
        timer->stop();
        timer->deleteLater();
    }
    _timers.erase(it);
}

ManualClock::ManualClock(qint64 startMs)
    : _now(startMs)
{
}

Clock::TimerId ManualClock::callLater(qint64 delayMs, QObject* context, std::function<void()> callback)
{
    const TimerId id = _next++;
    _timers[id] = Pending { _steady + std::max<qint64>(delayMs, 0), context, context != nullptr, std::move(callback) };
    return id;
}

void ManualClock::cancel(TimerId id)
{
    _timers.erase(id);
}

void ManualClock::advance(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    const qint64 target = _steady + ms;
    for (;;) {
        // The earliest due timer first; ties keep the order in which they were set.
        auto next = _timers.end();
        for (auto it = _timers.begin(); it != _timers.end(); ++it) {
            if (it->second.due <= target && (next == _timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == _timers.end())
            break;
        Pending pending = std::move(next->second);
        _timers.erase(next);
        if (pending.due > _steady) {
            _now += pending.due - _steady;
            _steady = pending.due;
        }
        if (pending.hasContext && !pending.context)
            continue;
        pending.callback();
    }
    _now += target - _steady;
    _steady = target;
}

} // namespace karvo
