#include "ui/widgets/drag_scroll.h"

#include <cmath>
#include <vector>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTextEdit>

#include "ui/widgets/animation_controller.h"

namespace karvo {

namespace {

const char* const ownsDragProperty = "ownsDrag";

// A fling slows by friction: its speed falls by e every 1 / friction seconds, and it ends
// below the speed a hand cannot mean.
constexpr double friction = 4.0;
constexpr double minFlingSpeed = 50; // px/s
// Only the last moves before the release say how fast the hand went.
constexpr quint64 velocityWindowMs = 100;

} // namespace

bool ownsDrag(const QWidget* widget)
{
    if (widget->property(ownsDragProperty).toBool())
        return true;
    if (qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QSplitterHandle*>(widget))
        return true;
    // Text that can be selected or edited: a drag selects. Read-only text with links only scrolls.
    const auto selects
        = [](Qt::TextInteractionFlags flags) { return bool(flags & (Qt::TextSelectableByMouse | Qt::TextEditable)); };
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return selects(label->textInteractionFlags());
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return selects(text->textInteractionFlags());
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return selects(text->textInteractionFlags());
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        const auto mode = view->selectionMode();
        return view->dragEnabled() || mode == QAbstractItemView::ExtendedSelection
            || mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ContiguousSelection;
    }
    return false;
}

namespace {

class DragScroll : public QObject
{
public:
    DragScroll()
        : QObject(QCoreApplication::instance())
        , _fling(new AnimationController(0, this))
    {
        connect(_fling, &AnimationController::valueChanged, this, [this](double travelled) {
            if (!_flingBar)
                return;
            const int before = _flingBar->value();
            // As the user's own move (actionTriggered), like the bar's own dragging.
            _flingBar->setSliderPosition(_flingFrom - int(std::lround(travelled)));
            // Clamped at an edge: the fling ends there rather than pushing on.
            if (_flingBar->value() == before && std::abs(travelled) > 1)
                _fling->stop();
        });
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Taken where the widgets get them, not at their window: the window still learns that
        // the button went up, and lets the pressed widget go.
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            press(watched, static_cast<QMouseEvent*>(event));
            return false;
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    void reset()
    {
        _pressed = nullptr;
        _areas.clear();
        _bar = nullptr;
        _samples.clear();
    }

    void press(QObject* watched, QMouseEvent* event)
    {
        // A press stops a fling where it is, as a hand on a moving page does.
        _fling->stop();
        // The same press travels up to the parents when a child ignores it: the first one
        // counts, also when it was declined.
        if (event->timestamp() == _pressTime && event->globalPosition() == _pressGlobal)
            return;
        reset();
        _pressGlobal = event->globalPosition();
        _pressTime = event->timestamp();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || event->button() != Qt::LeftButton || _cancelling)
            return;
        for (QWidget* current = widget; current; current = current->isWindow() ? nullptr : current->parentWidget()) {
            if (ownsDrag(current))
                break;
            auto* area = qobject_cast<QAbstractScrollArea*>(current);
            if (area && area->viewport() != widget && !area->viewport()->isAncestorOf(widget))
                area = nullptr;
            if (area)
                _areas.emplace_back(area);
        }
        if (_areas.empty())
            return;
        _pressed = widget;
    }

    // The innermost area that can move along the drag's main direction.
    QScrollBar* barFor(QPointF delta) const
    {
        const bool horizontal = std::abs(delta.x()) > std::abs(delta.y());
        for (const auto& area : _areas) {
            if (!area)
                continue;
            QScrollBar* bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
            if (bar->maximum() > bar->minimum())
                return bar;
        }
        return nullptr;
    }

    bool move(QMouseEvent* event)
    {
        if (!_pressed || !(event->buttons() & Qt::LeftButton))
            return false;
        const QPointF delta = event->globalPosition() - _pressGlobal;
        if (!_bar) {
            if (delta.manhattanLength() < QApplication::startDragDistance())
                return false;
            // Someone took the mouse for a drag of their own (a reorder after a long press).
            if (QWidget::mouseGrabber()) {
                reset();
                return false;
            }
            _bar = barFor(delta);
            if (!_bar) {
                reset();
                return false;
            }
            _barFrom = _bar->value();
            // The pressed control lets go without acting: a release far outside it is no click.
            const QPointF away(-10000, -10000);
            QMouseEvent cancel(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            _cancelling = true;
            QApplication::sendEvent(_pressed, &cancel);
            _cancelling = false;
        }
        const bool horizontal = _bar->orientation() == Qt::Horizontal;
        const double along = horizontal ? delta.x() : delta.y();
        // The content follows the hand from where it was pressed. Moved as the bar's own drag
        // moves it, so that whoever watches for the user's scrolling hears of it.
        _bar->setSliderPosition(_barFrom - int(std::lround(along)));
        _samples.push_back(
            { event->timestamp(), horizontal ? event->globalPosition().x() : event->globalPosition().y() });
        while (_samples.size() > 2 && event->timestamp() - _samples.front().ms > velocityWindowMs)
            _samples.erase(_samples.begin());
        return true;
    }

    bool release(QMouseEvent* event)
    {
        if (_cancelling || event->button() != Qt::LeftButton)
            return false;
        const bool scrolled = _bar != nullptr;
        if (scrolled)
            fling(event->timestamp());
        reset();
        return scrolled;
    }

    void fling(quint64 releaseMs)
    {
        if (_samples.size() < 2 || releaseMs - _samples.back().ms > velocityWindowMs)
            return;
        const Sample& first = _samples.front();
        const Sample& last = _samples.back();
        if (last.ms <= first.ms)
            return;
        const double velocity = (last.at - first.at) * 1000.0 / double(last.ms - first.ms);
        if (std::abs(velocity) < minFlingSpeed)
            return;
        // From 0 each time, so that every fling reports its travel from the start.
        _flingBar = nullptr;
        _fling->setValue(0);
        _flingBar = _bar;
        _flingFrom = _bar->value();
        const auto travelled = [velocity](double t) { return velocity / friction * (1 - std::exp(-friction * t)); };
        const auto done = [velocity](double t) { return std::abs(velocity * std::exp(-friction * t)) < minFlingSpeed; };
        _fling->animateWith(travelled, done, velocity / friction);
    }

    struct Sample
    {
        quint64 ms;
        double at;
    };

    QPointer<QWidget> _pressed;
    QPointF _pressGlobal;
    quint64 _pressTime = 0;
    std::vector<QPointer<QAbstractScrollArea>> _areas;
    QPointer<QScrollBar> _bar;
    int _barFrom = 0;
    std::vector<Sample> _samples;
    bool _cancelling = false;
    AnimationController* _fling;
    QPointer<QScrollBar> _flingBar;
    int _flingFrom = 0;
};

} // namespace

void installDragScroll()
{
    static DragScroll* instance = new DragScroll;
    Q_UNUSED(instance);
}

void setOwnsDrag(QWidget* widget)
{
    widget->setProperty(ownsDragProperty, true);
}

} // namespace karvo
