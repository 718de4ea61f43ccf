#pragma once

// The one way cards are painted where a widget or delegate draws its own: the card lists'
// rows (orders, tickets) and the account page's cards.

#include <optional>

#include <QColor>
#include <QPainterPath>
#include <QRect>
#include <QRectF>

class QPainter;
class QStyleOptionViewItem;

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
    // A state layer over the fill (hover); invalid: none.
    QColor layer;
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

// The state layer of a flat list row (logs, connections): a light one under the pointer, a
// stronger one on the row that holds the keyboard focus.
void paintRowHighlight(QPainter& painter, const QStyleOptionViewItem& option);
// Where the pointer is in the row's view while it hovers the row, else outside every row:
// for the hover of the chips and buttons inside a row.
QPoint rowCursor(const QStyleOptionViewItem& option);

// The frame of a flat list row's painting (logs, connections), for the length of a paint:
// the painter saved and antialiased and the row's state layer drawn; at the end, the hairline
// under every row but the last, and the painter restored.
class FlatRowPaint
{
public:
    FlatRowPaint(QPainter& painter, const QStyleOptionViewItem& option, bool last);
    ~FlatRowPaint();
    FlatRowPaint(const FlatRowPaint&) = delete;
    FlatRowPaint& operator=(const FlatRowPaint&) = delete;

private:
    QPainter& _painter;
    QRect _rect;
    bool _last;
};

} // namespace karvo
