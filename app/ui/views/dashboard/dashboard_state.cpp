#include "ui/views/dashboard/dashboard_state.h"

#include <algorithm>

#include "models/num_ext.h"

using namespace Qt::StringLiterals;

namespace karvo {

DashboardRunState& dashboardRunState()
{
    static DashboardRunState state;
    return state;
}

void SheetDrag::start()
{
    _distance = 0;
    _offset = 0;
}

double SheetDrag::update(bool collapsed, double delta)
{
    _distance += delta;
    _offset = collapsed ? std::clamp(_distance, -maxOffset, 0.0) : std::clamp(_distance, 0.0, maxOffset);
    return _offset;
}

bool SheetDrag::end(bool collapsed)
{
    bool result = collapsed;
    if (_distance > threshold && !collapsed)
        result = true;
    else if (_distance < -threshold && collapsed)
        result = false;
    _offset = 0;
    _distance = 0;
    return result;
}

Traffic currentSpeed(const QList<Traffic>& traffics)
{
    if (traffics.isEmpty())
        return Traffic { 0, 0 };
    // Each sample already is the last second's amount.
    const Traffic& newest = traffics.last();
    return Traffic { std::max(newest.up.toDouble(), 0.0), std::max(newest.down.toDouble(), 0.0) };
}

QString speedText(double bytesPerSecond)
{
    const TrafficShow show = traffic(bytesPerSecond);
    return show.value + show.unit + u"/s"_s;
}

double dashboardWidth(double contentWidth, double windowWidth)
{
    if (contentWidth > 0)
        return contentWidth;
    if (windowWidth > 0)
        return windowWidth;
    return 800;
}

bool isWideDashboard(double width)
{
    return width > 800;
}

std::optional<PopupNotice> popupNoticeOf(const QList<Notice>& notices, const QString& fallbackTitle)
{
    const std::optional<QList<Notice>> shown = dashboardNotices(notices);
    if (!shown || shown->isEmpty())
        return std::nullopt;
    const Notice& first = shown->first();
    return PopupNotice { first.title.value_or(fallbackTitle), first.content };
}

} // namespace karvo
