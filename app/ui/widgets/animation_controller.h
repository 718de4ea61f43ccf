#pragma once

// One animation value from 0 to 1 (or any value, under a simulation) with a forward and a
// reverse duration, as the animated widgets need it. Durations are injectable: tests jump to
// any moment with setElapsed() or make every animation end at once with setTimeDilation(0),
// instead of sleeping.

#include <functional>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "common/future_ext.h"

namespace karvo {

class AnimationController : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        dismissed,
        forward,
        reverse,
        completed
    };

    explicit AnimationController(int durationMs, QObject* parent = nullptr, std::optional<int> reverseDurationMs = {});

    double value() const { return _value; }
    Status status() const { return _status; }
    bool isAnimating() const { return _mode != Mode::idle; }
    int duration() const { return _duration; }
    void setDuration(int ms) { _duration = ms; }
    void setReverseDuration(std::optional<int> ms) { _reverseDuration = ms; }

    // Stops and sets the value; 0 counts as dismissed and 1 as completed.
    void setValue(double value);
    // Runs to 1 (or from `from`), for the part of the duration that is left to go.
    void forward(std::optional<double> from = {});
    // Runs to 0 (or from `from`) over the reverse duration's share.
    void reverse(std::optional<double> from = {});
    // Swings 0 → 1 → 0 … (or 0 → 1, 0 → 1 … without `reverse`) until stopped.
    void repeat(bool reverse);
    // Follows x(seconds) until done(seconds); the value is unbounded. Used for springs.
    void animateWith(std::function<double(double)> x, std::function<bool(double)> done, double endValue);
    void stop();

    // Moves the running animation to `ms` after its start (scaled time), as if that much time
    // had passed. Ends it when that is past its end.
    void setElapsed(int ms);
    // Moves the running animation to its end.
    void finish();
    // Holds a running animation where it is, without ticking, and goes on from there: for one
    // that nobody can see (a hidden page, a window in the tray). A run started while paused
    // waits for resume().
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // Ticks every `ms` instead of every frame: for slow, steady motion that moves a pixel at a time.
    void setTickInterval(int ms) { _ticker.setInterval(ms); }

    // Waits for the current run to end; true when it reached its target, false when it was
    // stopped or replaced. Returns at once when nothing runs.
    QCoro::Task<bool> done();

    // Scales every duration; 0 makes each run end as soon as it starts. For tests and the
    // gallery's screenshots.
    static void setTimeDilation(double factor);
    static double timeDilation();
    // Ends every animation of this thread on its next frame, Qt's own animations too, and
    // stops the endless ones (the notice bar's scroll) at rest: for runs that take pictures
    // from outside the process and must not catch a frame on the way.
    static void turnAnimationsOff();

Q_SIGNALS:
    void valueChanged(double value);
    void statusChanged(karvo::AnimationController::Status status);
    // The current run ended; `completed` is false when it was stopped or replaced.
    void ended(bool completed);

private:
    enum class Mode
    {
        idle,
        tween,
        repeat,
        simulation
    };

    void animateTo(double target, int fullDurationMs, Status running, std::optional<double> from);
    void startTicking();
    void tick();
    void apply(double elapsedMs);
    void endRun(bool completed);
    void setStatus(Status status);
    void setCurrent(double value);

    double _value = 0;
    Status _status = Status::dismissed;
    int _duration;
    std::optional<int> _reverseDuration;

    Mode _mode = Mode::idle;
    double _from = 0;
    double _to = 0;
    double _runMs = 0;
    bool _repeatReverse = false;
    std::function<double(double)> _simulationX;
    std::function<bool(double)> _simulationDone;
    double _simulationEnd = 0;

    std::vector<Completer<bool>> _waiters;
    QTimer _ticker;
    QElapsedTimer _clock;
    double _offsetMs = 0;
    bool _paused = false;
};

// A number that glides from one value to another along a curve, on the clock above: the
// one-shot motions of a thumb, an indicator, a page or a scroll position. Every start runs
// the whole duration, from wherever the caller says.
class Tween : public QObject
{
    Q_OBJECT

public:
    using Curve = std::function<double(double)>;

    Tween(int durationMs, Curve curve, QObject* parent);

    double value() const { return _value; }
    bool isRunning() const { return _controller.isAnimating(); }
    void setDuration(int ms) { _controller.setDuration(ms); }
    void setCurve(Curve curve) { _curve = std::move(curve); }

    // Runs from `from` to `to`; the value jumps to `from` at once.
    void start(double from, double to);
    // Holds the value where it is; `finished` does not come.
    void stop() { _controller.stop(); }

    // The clock of this motion, for tests that step it.
    AnimationController& controller() { return _controller; }

Q_SIGNALS:
    void valueChanged(double value);
    // The run reached its end value (not when stopped or restarted).
    void finished();

private:
    void follow(double t);

    AnimationController _controller;
    Curve _curve;
    double _from = 0;
    double _to = 0;
    double _value = 0;
};

} // namespace karvo
