#include "ui/widgets/scroll_to_end_box.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace karvo {

ScrollToEndBox::ScrollToEndBox(QAbstractScrollArea* area, std::function<void()> onCancelToEnd, QObject* parent)
    : QObject(parent ? parent : area)
    , _area(area)
    , _onCancelToEnd(std::move(onCancelToEnd))
    , _animation(new QVariantAnimation(this))
{
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    _animation->setEasingCurve(easeOut);
    _animation->setDuration(200);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (_area)
            _area->verticalScrollBar()->setValue(value.toInt());
    });
    connect(_animation, &QVariantAnimation::finished, this, [this] { _fastScrolling = false; });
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
        _animation->stop();
        _animation->setStartValue(bar->value());
        _animation->setEndValue(end);
        _animation->start();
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
