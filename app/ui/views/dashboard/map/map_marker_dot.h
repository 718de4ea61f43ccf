#pragma once

// The dot that marks a proxy node on the dashboard map: a soft halo, a ring for the selected
// node and the dot itself; the others fade back while one node is selected.

#include <QPainter>
#include <QPointF>

namespace karvo::map {

// The marker's box; the dot is centred in it.
inline constexpr double markerSize = 22;

struct MarkerStyle
{
    double dotDiameter;
    QColor dotColor;
    double borderWidth;
    double haloDiameter;
    QColor haloColor;
    double glowBlur;
    double glowSpread;
    bool ring;
    double opacity;

    bool operator==(const MarkerStyle&) const = default;
};

MarkerStyle markerStyle(bool selected, bool anySelected);
// The dot's border: white, stronger on a light map.
QColor markerBorderColor(bool dark);

// Paints one marker centred on `center`.
void paintMarkerDot(QPainter& painter, QPointF center, bool selected, bool dark, bool anySelected);

} // namespace karvo::map
