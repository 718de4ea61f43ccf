#pragma once

// The dashboard's rules that need no screen: the bottom sheet's drag, the live speed, the
// layout width, the notice the popup shows, and the two facts kept for the whole run.

#include <optional>

#include <QList>
#include <QString>

#include "models/core_data.h"
#include "service/notice.h"

namespace karvo {

// What the dashboard remembers for the rest of the run, whatever page is built or dropped.
struct DashboardRunState
{
    // Once set, the notice popup is not tried again.
    bool noticeHandled = false;
    // The sheet's last collapsed state; a new sheet starts in it.
    bool sheetCollapsed = false;
};
DashboardRunState& dashboardRunState();

// A vertical drag on the sheet's handle. Expanded, the sheet follows downward drags only;
// collapsed, upward drags only. More than 36 pixels toggles it; anything shorter springs back.
class SheetDrag
{
public:
    static constexpr double threshold = 36;
    static constexpr double maxOffset = 380;

    void start();
    // Adds the delta (positive downwards); answers the offset the sheet is moved by.
    double update(bool collapsed, double delta);
    // Ends the gesture: answers the collapsed state it leaves, and rests the offset at 0.
    bool end(bool collapsed);

    double distance() const { return _distance; }
    double offset() const { return _offset; }

private:
    double _distance = 0;
    double _offset = 0;
};

// Bytes per second up and down: the newest sample of the core, never negative; 0 without one.
Traffic currentSpeed(const QList<Traffic>& traffics);
// A speed as the chip shows it: "12.3KB/s".
QString speedText(double bytesPerSecond);

// The width the dashboard lays out for: the content width when known, else the window's,
// else 800. Wide starts above 800.
double dashboardWidth(double contentWidth, double windowWidth);
bool isWideDashboard(double width);

struct PopupNotice
{
    QString title;
    QString content;

    bool operator==(const PopupNotice&) const = default;
};

// The notice the popup shows: the first, in the service's order, that is shown ("show" true
// or 1) and tagged "RozeVidad"; none when there is none or when `dashboardNotices` cannot judge
// the answer. The title falls back to `fallbackTitle`, the content to the empty text.
std::optional<PopupNotice> popupNoticeOf(const QList<Notice>& notices, const QString& fallbackTitle);

} // namespace karvo
