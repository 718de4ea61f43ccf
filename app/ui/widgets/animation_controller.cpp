#include "ui/widgets/animation_controller.h"

#include <cmath>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QBasicTimer>
#include <QTimerEvent>

namespace karvo {

namespace {

double g_timeDilation = 1.0;

// Qt's animations read their time from this driver: a thousand times the real one, so every
// run of a finite animation ends on the frame after it starts, as the animations of this
// class do at a time dilation of 0.
class LeapingAnimationDriver : public QAnimationDriver
{
public:
    using QAnimationDriver::QAnimationDriver;

    qint64 elapsed() const override { return QAnimationDriver::elapsed() * 1000; }

protected:
    void start() override
    {
        QAnimationDriver::start();
        _frames.start(16, Qt::PreciseTimer, this);
    }

    void stop() override
    {
        _frames.stop();
        QAnimationDriver::stop();
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == _frames.timerId())
            advance();
        else
            QAnimationDriver::timerEvent(event);
    }

private:
    QBasicTimer _frames;
};

} // namespace

AnimationController::AnimationController(int durationMs, QObject* parent, std::optional<int> reverseDurationMs)
    : QObject(parent)
    , _duration(durationMs)
    , _reverseDuration(reverseDurationMs)
{
    _ticker.setInterval(16);
    _ticker.setTimerType(Qt::PreciseTimer);
    connect(&_ticker, &QTimer::timeout, this, &AnimationController::tick);
}

void AnimationController::setTimeDilation(double factor)
{
    g_timeDilation = std::max(0.0, factor);
}

double AnimationController::timeDilation()
{
    return g_timeDilation;
}

void AnimationController::turnAnimationsOff()
{
    setTimeDilation(0);
    // Owned by the application object, so it outlives every animation.
    (new LeapingAnimationDriver(QCoreApplication::instance()))->install();
}

void AnimationController::setValue(double value)
{
    stop();
    setCurrent(value);
    setStatus(value >= 1.0 ? Status::completed : value <= 0.0 ? Status::dismissed : _status);
}

void AnimationController::forward(std::optional<double> from)
{
    animateTo(1.0, _duration, Status::forward, from);
}

void AnimationController::reverse(std::optional<double> from)
{
    animateTo(0.0, _reverseDuration.value_or(_duration), Status::reverse, from);
}

void AnimationController::animateTo(double target, int fullDurationMs, Status running, std::optional<double> from)
{
    if (_mode != Mode::idle)
        endRun(false);
    if (from)
        setCurrent(*from);
    _from = _value;
    _to = target;
    // Only the part of the range still to go takes time, so a reversal mid-way is as quick
    // as the way back.
    _runMs = fullDurationMs * std::min(1.0, std::abs(_to - _from)) * g_timeDilation;
    _mode = Mode::tween;
    setStatus(running);
    if (_runMs <= 0) {
        apply(0);
        return;
    }
    startTicking();
}

void AnimationController::repeat(bool reverse)
{
    if (_mode != Mode::idle)
        endRun(false);
    _repeatReverse = reverse;
    _from = 0;
    _to = 1;
    _runMs = _duration * g_timeDilation;
    if (_runMs <= 0) {
        // Without time a swing has no frames: hold still at rest.
        setCurrent(0);
        return;
    }
    _mode = Mode::repeat;
    setStatus(Status::forward);
    startTicking();
}

void AnimationController::animateWith(
    std::function<double(double)> x, std::function<bool(double)> done, double endValue)
{
    if (_mode != Mode::idle)
        endRun(false);
    _simulationX = std::move(x);
    _simulationDone = std::move(done);
    _simulationEnd = endValue;
    _mode = Mode::simulation;
    setStatus(Status::forward);
    if (g_timeDilation <= 0) {
        apply(0);
        return;
    }
    startTicking();
}

void AnimationController::stop()
{
    if (_mode != Mode::idle)
        endRun(false);
}

void AnimationController::setElapsed(int ms)
{
    if (_mode == Mode::idle)
        return;
    _offsetMs = _paused ? ms : ms - double(_clock.elapsed());
    apply(ms);
}

void AnimationController::finish()
{
    switch (_mode) {
    case Mode::idle:
        return;
    case Mode::tween:
        apply(_runMs);
        return;
    case Mode::repeat:
        stop();
        return;
    case Mode::simulation:
        setCurrent(_simulationEnd);
        endRun(true);
        return;
    }
}

void AnimationController::pause()
{
    if (_paused)
        return;
    _paused = true;
    if (_mode == Mode::idle)
        return;
    _offsetMs += double(_clock.elapsed());
    _ticker.stop();
}

void AnimationController::resume()
{
    if (!_paused)
        return;
    _paused = false;
    if (_mode == Mode::idle)
        return;
    _clock.start();
    _ticker.start();
}

QCoro::Task<bool> AnimationController::done()
{
    if (_mode == Mode::idle)
        co_return _status == Status::completed || _status == Status::dismissed;
    Completer<bool> waiter;
    _waiters.push_back(waiter);
    co_return co_await waiter.future();
}

void AnimationController::startTicking()
{
    _offsetMs = 0;
    _clock.start();
    // A run started while paused waits for resume().
    if (!_paused)
        _ticker.start();
}

void AnimationController::tick()
{
    apply(double(_clock.elapsed()) + _offsetMs);
}

void AnimationController::apply(double elapsedMs)
{
    switch (_mode) {
    case Mode::idle:
        return;
    case Mode::tween: {
        const double t = _runMs <= 0 ? 1.0 : std::clamp(elapsedMs / _runMs, 0.0, 1.0);
        setCurrent(_from + (_to - _from) * t);
        if (t >= 1.0) {
            setStatus(_to >= 1.0 ? Status::completed : _to <= 0.0 ? Status::dismissed : _status);
            endRun(true);
        }
        return;
    }
    case Mode::repeat: {
        const double cycles = std::max(0.0, elapsedMs) / _runMs;
        const double phase = cycles - std::floor(cycles);
        const bool back = _repeatReverse && (int64_t(cycles) % 2 == 1);
        setCurrent(back ? 1.0 - phase : phase);
        setStatus(back ? Status::reverse : Status::forward);
        return;
    }
    case Mode::simulation: {
        const double seconds = g_timeDilation <= 0 ? 0 : std::max(0.0, elapsedMs) / 1000.0 / g_timeDilation;
        if (g_timeDilation <= 0 || _simulationDone(seconds)) {
            setCurrent(_simulationEnd);
            setStatus(Status::completed);
            endRun(true);
            return;
        }
        setCurrent(_simulationX(seconds));
        return;
    }
    }
}

void AnimationController::endRun(bool completed)
{
    _mode = Mode::idle;
    _ticker.stop();
    // Waiters of this run only: a waiter may start the next run when it resumes.
    std::vector<Completer<bool>> waiters;
    waiters.swap(_waiters);
    Q_EMIT ended(completed);
    for (Completer<bool>& waiter : waiters)
        waiter.complete(completed);
}

void AnimationController::setStatus(Status status)
{
    if (_status == status)
        return;
    _status = status;
    Q_EMIT statusChanged(status);
}

void AnimationController::setCurrent(double value)
{
    if (_value == value)
        return;
    _value = value;
    Q_EMIT valueChanged(value);
}

Tween::Tween(int durationMs, Curve curve, QObject* parent)
    : QObject(parent)
    , _controller(durationMs, this)
    , _curve(std::move(curve))
{
    connect(&_controller, &AnimationController::valueChanged, this, &Tween::follow);
    connect(&_controller, &AnimationController::ended, this, [this](bool completed) {
        if (completed)
            Q_EMIT finished();
    });
}

void Tween::start(double from, double to)
{
    _controller.stop();
    _from = from;
    _to = to;
    _controller.setValue(0);
    follow(0);
    _controller.forward();
}

void Tween::follow(double t)
{
    const double value = t >= 1.0 ? _to : _from + (_to - _from) * (_curve ? _curve(t) : t);
    if (value == _value)
        return;
    _value = value;
    Q_EMIT valueChanged(value);
}

} // namespace karvo

#include "moc_animation_controller.cpp"
