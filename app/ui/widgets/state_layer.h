#pragma once

// The state layer: the veil of a control's foreground colour laid over it while the pointer is
// on it, it holds the keyboard focus, it is pressed or dragged. Every control and row that
// shows its state paints it here, from one table of opacities; a control whose look names its
// own opacities passes them instead.

#include <QColor>
#include <QRectF>

class QPainter;
class QPainterPath;
class QWidget;

namespace karvo {

struct WidgetState
{
    bool enabled = true;
    bool hovered = false;
    bool focused = false;
    bool pressed = false;
    bool dragged = false;
};

// Enabled, under the pointer, holding the focus, and held down (a button's isDown()).
WidgetState widgetState(const QWidget* widget);

struct StateOpacities
{
    double hovered = 0.08;
    double focused = 0.10;
    double pressed = 0.10;
    double dragged = 0.16;
};

// For a control whose look has no state layer at all.
inline constexpr StateOpacities noStateLayer { 0, 0, 0, 0 };

// The layer's opacity for `state`: none while disabled, else that of the strongest state present
// (a focused control under the pointer shows the stronger of focus and hover).
double stateLayerOpacity(const WidgetState& state, const StateOpacities& opacities = {});

// Fills `shape` with `on` at the state's opacity; nothing when there is no state to show.
void paintStateLayer(QPainter& painter, const QPainterPath& shape, const QColor& on, const WidgetState& state,
    const StateOpacities& opacities = {});
// The same over a rounded rectangle.
void paintStateLayer(QPainter& painter, const QRectF& rect, double radius, const QColor& on, const WidgetState& state,
    const StateOpacities& opacities = {});

} // namespace karvo
