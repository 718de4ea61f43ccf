#pragma once

// The size of the application's view and the layout it calls for: at most 600 logical pixels
// wide is the mobile layout, at most 840 the laptop layout, wider the desktop layout.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QSize>

#include "enum/enum.h"

class QWidget;

namespace karvo {

class WindowMetrics : public QObject
{
    Q_OBJECT

public:
    static WindowMetrics& instance();

    // Follows the size of `window` from now on.
    void attach(QWidget* window);
    // Sets the size directly (tests, or a window not attached).
    void setSize(QSize size);

    QSize size() const { return _size; }
    ViewMode viewMode() const { return _viewMode; }
    bool isMobile() const { return _viewMode == ViewMode::mobile; }

Q_SIGNALS:
    void sizeChanged(QSize size);
    void viewModeChanged(ViewMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
    QSize _size;
    ViewMode _viewMode = ViewMode::desktop;
};

inline WindowMetrics& windowMetrics()
{
    return WindowMetrics::instance();
}

} // namespace karvo
