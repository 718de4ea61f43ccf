#pragma once

// Where and how large the main window opens, from the saved window settings and the screens
// there are now; and the settings after the user moved or resized it.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "models/config.h"

namespace karvo {

namespace WindowGeometry {

inline constexpr QSize minimumSize { 380, 400 };

// The saved size (680 by 580 when none is saved), at least the minimum and at most the
// screen; at the saved position when the window's top edge would still be reachable there on
// one of the screens (so it can be dragged), otherwise centred on the first screen.
QRect restored(const WindowProps& props, const QList<QRect>& availableScreens);

// A new size keeps the saved position, a new position the saved size.
WindowProps resized(WindowProps props, QSize size);
WindowProps moved(WindowProps props, QPoint position);

} // namespace WindowGeometry

} // namespace karvo
