#include "ui/widgets/donut_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace karvo {

namespace {

// Values below 0.1 count as nothing; above, one unit per decade.
double logScale(double v)
{
    return v < 0.1 ? 0.0 : std::log10(v) + 1.0;
}

double expTransform(double x)
{
    return x <= 0 ? 0.0 : std::pow(10.0, x - 1.0);
}

} // namespace

std::vector<DonutChartData> interpolatedData(
    const std::vector<DonutChartData>& oldData, const std::vector<DonutChartData>& newData, double progress)
{
    if (oldData.size() != newData.size())
        return newData;
    std::vector<DonutChartData> result;
    result.reserve(newData.size());
    for (size_t i = 0; i < newData.size(); ++i) {
        const double a = logScale(oldData[i].value());
        const double b = logScale(newData[i].value());
        const double x = a + (b - a) * progress;
        result.emplace_back(expTransform(x) + 1.0, newData[i].color);
    }
    return result;
}

DonutGeometry donutGeometry(QSizeF size, double strokeWidth, const std::vector<DonutChartData>& segments)
{
    DonutGeometry geometry;
    geometry.strokeWidth = strokeWidth;
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double diameter = (std::min(size.width() / 2, size.height() / 2) - strokeWidth / 2) * 2;
    geometry.ring = QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    // Below the stroke width the round ends would not fit, and asin would have no answer.
    if (diameter <= strokeWidth || segments.empty())
        return geometry;
    geometry.gap = std::asin(strokeWidth / diameter) * 2 * 1.1;
    double total = 0;
    for (const DonutChartData& segment : segments)
        total += segment.value();
    const double available = 2 * std::numbers::pi - double(segments.size()) * geometry.gap;
    if (total <= 0 || available <= 0)
        return geometry;
    double start = -std::numbers::pi / 2 + geometry.gap / 2;
    for (const DonutChartData& segment : segments) {
        const double sweep = segment.value() / total * available;
        if (sweep <= 0)
            continue;
        geometry.arcs.push_back({ start, sweep, segment.color });
        start += sweep + geometry.gap;
    }
    return geometry;
}

} // namespace karvo
