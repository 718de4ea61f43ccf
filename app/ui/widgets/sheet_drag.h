#pragma once

// The vertical drag of a sheet's handle, shared by the sheets that resize or collapse when
// their top is dragged: press, moves and release on the handle become a gesture, and a
// press that does not move past the slop is a tap.

#include <optional>

#include <QObject>

class QWidget;

namespace karvo {

class VerticalDrag : public QObject
{
    Q_OBJECT

public:
    // Follows the left button on `handle` (not its children); `slop` pixels of movement
    // start the drag.
    explicit VerticalDrag(QWidget* handle, double slop = 0);

    bool isDragging() const { return _dragging; }

Q_SIGNALS:
    void started();
    // How far the pointer went since the last move, in pixels; positive downwards.
    void moved(double delta);
    void ended();
    // Pressed and released without a drag, over the handle.
    void tapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double _slop;
    std::optional<double> _pressY;
    double _lastY = 0;
    bool _dragging = false;
};

} // namespace karvo
