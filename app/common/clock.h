#pragma once

#include <functional>
#include <map>

#include <QDateTime>
#include <QPointer>

namespace karvo {

// Time and timers behind one interface, so that code waiting on time (debouncing,
// throttling, retries, periodic tasks) is tested by advancing a manual clock, not by sleeping.
class Clock
{
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    // Milliseconds since the Unix epoch: the wall clock, which the user or the network may
    // move back or forth at any time. For dates shown or stored, never for durations.
    virtual qint64 nowMs() const = 0;
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
    // Milliseconds from an arbitrary origin that only ever go forward: for durations.
    virtual qint64 steadyMs() const = 0;

    // Runs `callback` once after `delayMs`, unless cancelled first or `context` is destroyed.
    virtual TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    // The process-wide real clock.
    static Clock& system();
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override;
    qint64 steadyMs() const override;
    TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId _next = 1;
    std::map<TimerId, QPointer<QObject>> _timers;
};

// A clock that stands still until told to move; timers fire during `advance`, in due order.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);

    qint64 nowMs() const override { return _now; }
    qint64 steadyMs() const override { return _steady; }
    TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Time passes: both clocks move forward by `ms` (not negative).
    void advance(qint64 ms);
    // The wall clock alone is set back or forth by `ms`, as a user or a time server does;
    // durations and timers do not notice.
    void moveWall(qint64 ms) { _now += ms; }
    size_t pendingTimers() const { return _timers.size(); }

private:
    struct Pending
    {
        qint64 due;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> callback;
    };
    qint64 _now;
    qint64 _steady = 0;
    TimerId _next = 1;
    std::map<TimerId, Pending> _timers;
};

} // namespace karvo
