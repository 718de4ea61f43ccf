#include "ui/shell/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace karvo::WindowGeometry {

namespace {
// How much of the top edge must lie on a screen for the window to count as reachable.
constexpr int reachableEdge = 48;
} // namespace

QRect restored(const WindowProps& props, const QList<QRect>& availableScreens)
{
    const QSizeF saved = windowSize(props);
    QSize size(int(std::lround(saved.width())), int(std::lround(saved.height())));
    size = size.expandedTo(minimumSize);
    const QRect primary = availableScreens.isEmpty() ? QRect() : availableScreens.first();
    if (primary.isValid())
        size = size.boundedTo(primary.size()).expandedTo(minimumSize);

    if (props.top && props.left) {
        const QRect candidate(QPoint(int(std::lround(*props.left)), int(std::lround(*props.top))), size);
        const QRect titleStrip(candidate.topLeft(), QSize(candidate.width(), reachableEdge));
        for (const QRect& screen : availableScreens) {
            const QRect visible = screen.intersected(titleStrip);
            if (visible.width() >= reachableEdge && visible.height() >= reachableEdge / 2
                && candidate.top() >= screen.top())
                return candidate;
        }
    }
    QRect centred(QPoint(0, 0), size);
    if (primary.isValid())
        centred.moveCenter(primary.center());
    return centred;
}

WindowProps resized(WindowProps props, QSize size)
{
    props.width = size.width();
    props.height = size.height();
    return props;
}

WindowProps moved(WindowProps props, QPoint position)
{
    props.left = position.x();
    props.top = position.y();
    return props;
}

} // namespace karvo::WindowGeometry
