#pragma once

// `DonutChart`: a ring of coloured arcs, one per segment, from the top clockwise with rounded
// ends and a gap between neighbours. A new list of segments animates from the old proportions
// on a log scale, so figures orders of magnitude apart (bytes of traffic) change smoothly.

#include <vector>

#include <QWidget>

#include "ui/widgets/donut_geometry.h"

namespace karvo {

class AnimationController;

class DonutChart : public QWidget
{
    Q_OBJECT

public:
    explicit DonutChart(std::vector<DonutChartData> data = {}, QWidget* parent = nullptr, int durationMs = 300);

    const std::vector<DonutChartData>& data() const { return _data; }
    // Animates from the current list to `data`; the same segments again change nothing.
    void setData(std::vector<DonutChartData> data);

    // What is drawn now, for the current progress of the change.
    std::vector<DonutChartData> shownData() const;
    AnimationController* animation() const { return _animation; }

    QSize sizeHint() const override { return { 0, 0 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DonutChartData> _data;
    std::vector<DonutChartData> _oldData;
    AnimationController* _animation;
};

} // namespace karvo
