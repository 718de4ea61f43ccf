#pragma once

// The account page's cards' type: sizes of their own, scaled with the text scale.

#include <QFont>

namespace karvo {

// The text theme's family at `pixelSize` (scaled with the text scale), with a weight and
// letter spacing in pixels.
QFont profileFont(double pixelSize, int weight = QFont::Normal, double letterSpacing = 0);

} // namespace karvo
