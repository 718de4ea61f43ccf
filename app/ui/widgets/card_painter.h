#pragma once

// The one way cards are painted where a widget or delegate draws its own: the card lists'
// rows (orders, tickets) and the account page's cards. Row states come from CardRowDelegate.

#include <optional>

#include <QColor>
#include <QPainterPath>
#include <QRect>
#include <QRectF>

#include "ui/widgets/state_layer.h"

class QPainter;

namespace karvo {

struct CardLook
{
    double radius = 12;
    QColor fill;
    // A 1-pixel outline inside the card; invalid: none.
    QColor border;
    // A soft shadow below the card; invalid: none.
    QColor shadow;
    double shadowBlur = 6;
    double shadowOffset = 2;
    // The state layer over the fill, of `state` in `stateColor`; invalid: none.
    QColor stateColor;
    WidgetState state;
    // A band across the top of the card (its header), rounded with the card's top corners.
    std::optional<QRectF> header;
    QColor headerFill;
    // The keyboard focus: a 2-pixel primary outline.
    bool focused = false;
};

// Paints the card into `rect`; returns its shape, for what goes on top and clips to it.
QPainterPath paintCard(QPainter& painter, const QRectF& rect, const CardLook& look);

// A soft shadow under a rounded rectangle: a few widening, fading outlines, cheap enough
// for a handful of cards.
void paintSoftShadow(
    QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur, double offsetY);

} // namespace karvo
