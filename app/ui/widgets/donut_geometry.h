#pragma once

// The geometry of the donut chart: segment weights interpolated on a log scale, and the arcs
// (clockwise from the top, rounded ends, a gap between neighbours) for a canvas size.

#include <vector>

#include <QColor>
#include <QRectF>
#include <QSizeF>

namespace karvo {

class DonutChartData
{
public:
    DonutChartData(double value, QColor color)
        : _value(value)
        , color(color)
    { }

    double value() const { return _value; }
    bool operator==(const DonutChartData&) const = default;

private:
    double _value;

public:
    QColor color;
};

// The segments drawn at `progress` of the change from `oldData` to `newData`. Lists of
// different lengths are not interpolated: the new list is drawn as it is.
std::vector<DonutChartData> interpolatedData(
    const std::vector<DonutChartData>& oldData, const std::vector<DonutChartData>& newData, double progress);

struct DonutArc
{
    double start; // radians, clockwise from three o'clock, y down
    double sweep; // radians, clockwise
    QColor color;
};

struct DonutGeometry
{
    QRectF ring; // the square the stroke's centre line runs on
    double strokeWidth = 0;
    double gap = 0; // radians between neighbouring arcs
    std::vector<DonutArc> arcs;
};

// The arcs of `segments` on a canvas of `size` with the stroke width `strokeWidth`.
// Nothing is drawn for a zero total, nor on a canvas too small for the stroke.
DonutGeometry donutGeometry(QSizeF size, double strokeWidth, const std::vector<DonutChartData>& segments);

} // namespace karvo
