#pragma once

// Where an anchored popup goes: its top-right corner at the anchor, kept inside the area.

#include <QPointF>
#include <QSizeF>

namespace karvo {

// The point a popup's top-right corner aims at, for an anchor (the target's top-left corner
// plus the open offset): the right edge of a 48-wide target, 8 above it.
inline QPointF popupCornerFor(QPointF anchor)
{
    return anchor + QPointF(48, -8);
}

// The popup's top-left corner for its size inside an area of `area`: its right edge on
// `corner`'s x and its top on `corner`'s y, then kept 16 clear of the right and bottom edges
// and inside the left and top ones. A popup too big for the area keeps its left or top edge
// in view and overflows the far side.
inline QPointF overflowAwarePosition(QPointF corner, QSizeF popup, QSizeF area)
{
    const auto place = [](double wanted, double extent, double room) {
        const double far = room - 16 - extent;
        return far < 0 ? 0.0 : wanted < 0 ? 0.0 : wanted > far ? far : wanted;
    };
    return { place(corner.x() - popup.width(), popup.width(), area.width()),
        place(corner.y(), popup.height(), area.height()) };
}

} // namespace karvo
