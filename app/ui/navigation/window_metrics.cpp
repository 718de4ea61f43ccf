#include "ui/navigation/window_metrics.h"

#include <QEvent>
#include <QWidget>

#include "providers/app_providers.h"

namespace karvo {

WindowMetrics& WindowMetrics::instance()
{
    static WindowMetrics* metrics = new WindowMetrics();
    return *metrics;
}

void WindowMetrics::attach(QWidget* window)
{
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (window) {
        window->installEventFilter(this);
        setSize(window->size());
    }
}

void WindowMetrics::setSize(QSize size)
{
    if (size == _size)
        return;
    _size = size;
    const ViewMode mode = viewModeOf(size.width());
    Q_EMIT sizeChanged(size);
    if (mode != _viewMode) {
        _viewMode = mode;
        Q_EMIT viewModeChanged(mode);
    }
}

bool WindowMetrics::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize)
        setSize(_window->size());
    return QObject::eventFilter(watched, event);
}

} // namespace karvo

#include "moc_window_metrics.cpp"
