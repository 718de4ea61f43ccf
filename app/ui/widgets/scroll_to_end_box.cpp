#include "ui/widgets/scroll_to_end_box.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"

namespace karvo {

ScrollToEndBox::ScrollToEndBox(QAbstractScrollArea* area, std::function<void()> onCancelToEnd, QObject* parent)
    : QObject(parent ? parent : area)
    , _area(area)
    , _onCancelToEnd(std::move(onCancelToEnd))
    , _animation(new Tween(200, Curves::easeOut, this))
{
    connect(_animation, &Tween::valueChanged, this, [this](double value) {
        if (_area)
            _area->verticalScrollBar()->setValue(int(value));
    });
    connect(_animation, &Tween::finished, this, [this] { _fastScrolling = false; });
    if (area) {
        area->viewport()->installEventFilter(this);
        area->verticalScrollBar()->installEventFilter(this);
        // Dragging the bar or clicking its track is the user's own scrolling.
        connect(area->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { userScrolled(); });
    }
}

void ScrollToEndBox::setEnable(bool enable)
{
    const bool turnedOn = enable && !_enable;
    _enable = enable;
    if (turnedOn) {
        _fastScrolling = true;
        tryToEnd();
    }
}

void ScrollToEndBox::tryToEnd()
{
    // After the view has laid out the new rows.
    QTimer::singleShot(0, this, [this] {
        if (!_area) {
            _fastScrolling = false;
            return;
        }
        QScrollBar* bar = _area->verticalScrollBar();
        const int end = _endAtTop ? bar->minimum() : bar->maximum();
        if (bar->value() == end) {
            _fastScrolling = false;
            return;
        }
        _animation->start(bar->value(), end);
    });
}

void ScrollToEndBox::userScrolled()
{
    if (!_fastScrolling && _onCancelToEnd)
        _onCancelToEnd();
}

bool ScrollToEndBox::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Wheel)
        userScrolled();
    return false;
}

} // namespace karvo

#include "moc_scroll_to_end_box.cpp"
