#include "ui/widgets/render.h"

#include <QApplication>
#include <QWidget>

#include "common/print.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

void applyToWindows(bool paused)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->setUpdatesEnabled(!paused);
        if (!paused)
            window->update();
    }
}

} // namespace

Render::Render(Throttler& throttler, std::function<void(bool paused)> apply)
    : _throttler(throttler)
    , _apply(apply ? std::move(apply) : applyToWindows)
{ }

Render& Render::instance()
{
    static Render instance(throttler());
    return instance;
}

void Render::pause()
{
    _throttler.call(
        FunctionTag::renderPause, [this] { pauseNow(); }, pauseDelay);
}

void Render::resume()
{
    _throttler.cancel(FunctionTag::renderPause);
    resumeNow();
}

void Render::active()
{
    resume();
    pause();
}

void Render::pauseNow()
{
    if (_isPaused)
        return;
    _isPaused = true;
    _apply(true);
    commonPrint().log(u"pause"_s);
}

void Render::resumeNow()
{
    if (!_isPaused)
        return;
    _isPaused = false;
    _apply(false);
    commonPrint().log(u"resume"_s);
}

} // namespace karvo
