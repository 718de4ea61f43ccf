#include "ui/views/proxies/proxies_layout.h"

#include <algorithm>
#include <cmath>

namespace karvo {

double getItemHeight(ProxyCardType type, const LineHeights& heights)
{
    const double base = heights.bodyMedium * 2 + 10 + heights.bodySmall + 4 + 1;
    switch (type) {
    case ProxyCardType::expand:
        return base + heights.labelSmall + 3;
    case ProxyCardType::shrink:
        return base;
    case ProxyCardType::min:
        return base - heights.bodyMedium;
    }
    return base;
}

int safeColumns(int columns)
{
    return std::max(1, columns);
}

double getScrollToSelectedOffset(int columns, double itemHeight, std::optional<qsizetype> selectedIndex)
{
    const qsizetype index = std::max<qsizetype>(0, selectedIndex.value_or(0));
    const double rows = double(index / safeColumns(columns));
    return rows * itemHeight + (rows - 1) * proxiesGrid::spacing;
}

std::optional<double> scrollToSelectedTarget(double selectedOffset, double maxScrollExtent)
{
    if (maxScrollExtent == 0)
        return std::nullopt;
    return std::min(selectedOffset + proxiesGrid::paddingTop, maxScrollExtent);
}

std::optional<qsizetype> indexOfProxy(const QList<Proxy>& proxies, const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    for (qsizetype i = 0; i < proxies.size(); ++i)
        if (proxies[i].name == *name)
            return i;
    return std::nullopt;
}

QList<Proxy> shownProxies(const Group& group, Mode mode)
{
    if (mode != Mode::global || group.name != QStringLiteral("GLOBAL"))
        return group.all;
    QList<Proxy> proxies;
    proxies.reserve(group.all.size());
    for (const Proxy& proxy : group.all)
        if (proxy.name != QStringLiteral("DIRECT") && proxy.name != QStringLiteral("REJECT"))
            proxies.append(proxy);
    return proxies;
}

QString pageStorageKey(std::optional<qint64> profileId, const QString& groupName, int occurrence)
{
    QString key = (profileId ? QString::number(*profileId) : QStringLiteral("null"))
        + QStringLiteral("_proxiesTabList_") + groupName;
    if (occurrence > 1)
        key += QStringLiteral("#") + QString::number(occurrence);
    return key;
}

double GridGeometry::cellX(qsizetype index) const
{
    return proxiesGrid::paddingLeft + double(index % columns) * (cellWidth + proxiesGrid::spacing);
}

double GridGeometry::cellY(qsizetype index) const
{
    return proxiesGrid::paddingTop + double(index / columns) * (cellHeight + proxiesGrid::spacing);
}

std::optional<qsizetype> GridGeometry::indexAt(double x, double y, qsizetype count) const
{
    const double left = x - proxiesGrid::paddingLeft;
    const double top = y - proxiesGrid::paddingTop;
    if (left < 0 || top < 0 || cellWidth <= 0 || cellHeight <= 0)
        return std::nullopt;
    const auto column = qsizetype(left / (cellWidth + proxiesGrid::spacing));
    const auto row = qsizetype(top / (cellHeight + proxiesGrid::spacing));
    if (column >= columns || left - double(column) * (cellWidth + proxiesGrid::spacing) >= cellWidth
        || top - double(row) * (cellHeight + proxiesGrid::spacing) >= cellHeight)
        return std::nullopt;
    const qsizetype index = row * columns + column;
    if (index >= count)
        return std::nullopt;
    return index;
}

std::pair<qsizetype, qsizetype> GridGeometry::rowsIn(double top, double bottom) const
{
    const double pitch = cellHeight + proxiesGrid::spacing;
    if (pitch <= 0)
        return { 0, -1 };
    const auto first = qsizetype(std::max(0.0, std::floor((top - proxiesGrid::paddingTop) / pitch)));
    const auto last = qsizetype(std::max(0.0, std::floor((bottom - proxiesGrid::paddingTop) / pitch)));
    return { first, last };
}

GridGeometry gridGeometry(double viewportWidth, int columns, double cellHeight, qsizetype count)
{
    GridGeometry geometry;
    geometry.columns = safeColumns(columns);
    const double inner = viewportWidth - proxiesGrid::paddingLeft - proxiesGrid::paddingRight
        - proxiesGrid::spacing * (geometry.columns - 1);
    geometry.cellWidth = std::max(0.0, inner / geometry.columns);
    geometry.cellHeight = cellHeight;
    const qsizetype rows = (count + geometry.columns - 1) / geometry.columns;
    geometry.contentHeight = proxiesGrid::paddingTop + proxiesGrid::paddingBottom
        + (rows > 0 ? double(rows) * cellHeight + double(rows - 1) * proxiesGrid::spacing : 0.0);
    return geometry;
}

} // namespace karvo
