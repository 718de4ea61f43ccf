#include "ui/widgets/state_layer.h"

#include <algorithm>

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/color_ext.h"

namespace karvo {

WidgetState widgetState(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return {
        .enabled = widget->isEnabled(),
        .hovered = widget->underMouse(),
        .focused = widget->hasFocus(),
        .pressed = button && button->isDown(),
    };
}

double stateLayerOpacity(const WidgetState& state, const StateOpacities& opacities)
{
    if (!state.enabled)
        return 0;
    double opacity = 0;
    if (state.hovered)
        opacity = std::max(opacity, opacities.hovered);
    if (state.focused)
        opacity = std::max(opacity, opacities.focused);
    if (state.pressed)
        opacity = std::max(opacity, opacities.pressed);
    if (state.dragged)
        opacity = std::max(opacity, opacities.dragged);
    return opacity;
}

void paintStateLayer(QPainter& painter, const QPainterPath& shape, const QColor& on, const WidgetState& state,
    const StateOpacities& opacities)
{
    const double opacity = stateLayerOpacity(state, opacities);
    if (opacity <= 0)
        return;
    painter.fillPath(shape, withOpacity(on, opacity));
}

void paintStateLayer(QPainter& painter, const QRectF& rect, double radius, const QColor& on, const WidgetState& state,
    const StateOpacities& opacities)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    paintStateLayer(painter, shape, on, state, opacities);
}

} // namespace karvo
