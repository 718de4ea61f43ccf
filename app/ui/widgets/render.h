#pragma once

#include <chrono>
#include <functional>

#include "common/throttler.h"

namespace karvo {

// Stops drawing while the window is idle or hidden: a pause takes effect 5 s after it is asked
// for (further asks in that time are dropped), and any activity resumes drawing at once.
class Render
{
public:
    static constexpr std::chrono::milliseconds pauseDelay { 5000 };

    // `apply(true)` stops drawing, `apply(false)` restores it and asks for a frame. The
    // default applies it to every top-level window.
    explicit Render(Throttler& throttler, std::function<void(bool paused)> apply = {});
    static Render& instance();

    void pause();
    void resume();
    void active();

    bool isPaused() const { return _isPaused; }

private:
    void pauseNow();
    void resumeNow();

    Throttler& _throttler;
    std::function<void(bool)> _apply;
    bool _isPaused = false;
};

inline Render& render()
{
    return Render::instance();
}

} // namespace karvo
