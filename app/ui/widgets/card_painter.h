#pragma once

// The one way cards are painted where a widget or delegate draws its own: the card lists'
// rows (orders, tickets) and the account page's cards. Row states come from CardRowDelegate.
// The card looks and their shadows (elevation) are decided here, per theme, not by the pages.

#include <optional>

#include <QColor>
#include <QPainterPath>
#include <QRect>
#include <QRectF>

#include "ui/theme/tints.h"
#include "ui/widgets/state_layer.h"

class QPainter;

namespace karvo {

struct ColorScheme;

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

// A raised card on the page: the surface (a container on a dark theme), a faint outline and a
// soft shadow below.
CardLook raisedCardLook(const ColorScheme& scheme);
// A card of a list of cards: a low container (a high one on a dark theme) with a clear outline,
// no shadow.
CardLook tonalCardLook(const ColorScheme& scheme);

// The colour shadows are cast in: the scheme's, black where the scheme has none.
QColor shadowColor(const ColorScheme& scheme);
// The shadow colour at an elevation's opacity on the current theme.
QColor shadowOf(Tint elevation);

// Paints the card into `rect`; returns its shape, for what goes on top and clips to it.
QPainterPath paintCard(QPainter& painter, const QRectF& rect, const CardLook& look);

// A soft shadow under a rounded rectangle: a few widening, fading outlines, cheap enough
// for a handful of cards.
void paintSoftShadow(
    QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur, double offsetY);
// A drop shadow: the rounded rectangle (or shape) moved `offsetY` down, filled in `color` (a card
// drawn over it leaves its lower edge showing).
void paintDropShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double offsetY = 2);
void paintDropShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double offsetY = 2);
// A high card's shadow: eight outlines moved by `offset` and growing to `blur`, fading outwards.
void paintRaisedShadow(
    QPainter& painter, const QRectF& rect, double radius, double blur, QPointF offset, const QColor& color);

} // namespace karvo
