#pragma once

// Small drawing helpers shared by the account page's cards.

#include <QColor>
#include <QFont>

class QLabel;
class QPainter;
class QRectF;

namespace karvo {

// The text theme's family at `pixelSize` (scaled with the text scale), with a weight and
// letter spacing in pixels.
QFont profileFont(double pixelSize, int weight = QFont::Normal, double letterSpacing = 0);

// `color` at `opacity` (0 to 1).
QColor faded(QColor color, double opacity);

// Colours a label's text. The application's style sheet re-polishes labels and drops their
// palette, so the colour goes in a style sheet of the label's own.
void setLabelColor(QLabel* label, const QColor& color);

// A soft shadow under a rounded rectangle: a few widening, fading outlines, cheap enough
// for a handful of cards.
void paintSoftShadow(
    QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur, double offsetY);

} // namespace karvo
