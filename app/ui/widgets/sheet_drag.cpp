#include "ui/widgets/sheet_drag.h"

#include <cmath>

#include <QMouseEvent>
#include <QWidget>

#include "ui/widgets/drag_scroll.h"

namespace karvo {

VerticalDrag::VerticalDrag(QWidget* handle, double slop)
    : QObject(handle)
    , _slop(slop)
{
    handle->installEventFilter(this);
    setOwnsDrag(handle);
}

bool VerticalDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parent())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        _pressY = mouse->globalPosition().y();
        _lastY = *_pressY;
        _dragging = false;
        mouse->accept();
        return true;
    }
    case QEvent::MouseMove: {
        if (!_pressY)
            return false;
        const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
        if (!_dragging) {
            if (std::abs(y - *_pressY) < _slop || y == *_pressY)
                return true;
            _dragging = true;
            Q_EMIT started();
        }
        const double delta = y - _lastY;
        _lastY = y;
        if (delta != 0)
            Q_EMIT moved(delta);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_pressY || mouse->button() != Qt::LeftButton)
            return false;
        _pressY.reset();
        if (_dragging) {
            _dragging = false;
            Q_EMIT ended();
        } else if (static_cast<QWidget*>(parent())->rect().contains(mouse->position().toPoint())) {
            Q_EMIT tapped();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace karvo

#include "moc_sheet_drag.cpp"
