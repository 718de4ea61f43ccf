#pragma once

#include <QPointer>
#include <QTest>
#include <QWidget>

#include "paint_count.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/progress.h"

namespace karvo::test {

// Drives a SpinnerTicker's clock by hand while it lives. Time flows for it (the tests' time
// dilation of 0 holds every repeat still), but only when `frame()` moves it on: no tick of its
// own comes between a test's steps.
class SteppedSpinners
{
public:
    explicit SteppedSpinners(SpinnerTicker* ticker)
        : _ticker(ticker)
        , _paints(qobject_cast<QWidget*>(ticker->parent()))
        , _dilation(AnimationController::timeDilation())
    {
        AnimationController::setTimeDilation(1);
        // A paused clock still starts and stops; it only waits to be stepped.
        ticker->clock().pause();
    }

    ~SteppedSpinners()
    {
        if (_ticker) {
            _ticker->clock().stop();
            _ticker->clock().resume();
        }
        AnimationController::setTimeDilation(_dilation);
    }

    SteppedSpinners(const SteppedSpinners&) = delete;
    SteppedSpinners& operator=(const SteppedSpinners&) = delete;

    // One tick, a frame's time after the last. True when the ticker went on and its target
    // repainted (waited for); false when the tick stopped it or it was not running.
    bool frame()
    {
        const int before = _paints.paints;
        _elapsedMs += 40;
        _ticker->clock().setElapsed(_elapsedMs);
        if (!_ticker->isActive())
            return false;
        return QTest::qWaitFor([&] { return _paints.paints > before; });
    }

    // Where the spinners stand, without counting as a painted spinner.
    double phase() const { return _ticker->clock().value(); }

private:
    QPointer<SpinnerTicker> _ticker;
    PaintCount _paints;
    double _dilation;
    int _elapsedMs = 0;
};

} // namespace karvo::test
