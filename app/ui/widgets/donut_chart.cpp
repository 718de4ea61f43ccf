#include "ui/widgets/donut_chart.h"

#include <numbers>

#include <QPainter>

#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"

namespace karvo {

DonutChart::DonutChart(std::vector<DonutChartData> data, QWidget* parent, int durationMs)
    : QWidget(parent)
    , _data(data)
    , _oldData(std::move(data))
    , _animation(new AnimationController(durationMs, this))
{
    connect(_animation, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void DonutChart::setData(std::vector<DonutChartData> data)
{
    if (data == _data)
        return;
    // The change starts from the previous list, not from the picture half-way.
    _oldData = std::move(_data);
    _data = std::move(data);
    _animation->forward(0.0);
    update();
}

std::vector<DonutChartData> DonutChart::shownData() const
{
    return interpolatedData(_oldData, _data, _animation->value());
}

void DonutChart::paintEvent(QPaintEvent*)
{
    const DonutGeometry geometry = donutGeometry(size(), theme().ap(10), shownData());
    if (geometry.arcs.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    constexpr double toQt = 180.0 / std::numbers::pi * 16.0;
    for (const DonutArc& arc : geometry.arcs) {
        painter.setPen(QPen(arc.color, geometry.strokeWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles anticlockwise with y up: the clockwise angles change sign.
        painter.drawArc(geometry.ring, int(std::lround(-arc.start * toQt)), int(std::lround(-arc.sweep * toQt)));
    }
}

} // namespace karvo

#include "moc_donut_chart.cpp"
