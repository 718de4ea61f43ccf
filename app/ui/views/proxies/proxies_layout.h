#pragma once

// The geometry of a group grid, as plain functions shared by the grid, its scroll to the
// selected proxy and the dashboard's proxy selector. Heights are logical pixels.

#include <optional>

#include <QList>
#include <QString>

#include "enum/enum.h"
#include "models/core_data.h"

namespace karvo {

// One-line heights of the text styles a card uses.
struct LineHeights
{
    double bodyMedium = 0; // M
    double bodySmall = 0; // S
    double labelSmall = 0; // L

    bool operator==(const LineHeights&) const = default;
};

namespace proxiesGrid {
inline constexpr double paddingLeft = 16;
inline constexpr double paddingTop = 16;
inline constexpr double paddingRight = 16;
inline constexpr double paddingBottom = 96;
inline constexpr double spacing = 8;
} // namespace proxiesGrid

// The height of one card: base = 2M + S + 15; expand adds L + 3, min takes M away.
double getItemHeight(ProxyCardType type, const LineHeights& heights);

// A grid never has fewer than one column.
int safeColumns(int columns);

// Offset of the row holding `selectedIndex` (none: the first row) in a grid of `columns`
// columns of cards `itemHeight` high: rows × h + (rows − 1) × 8, so -8 for the first row.
double getScrollToSelectedOffset(int columns, double itemHeight, std::optional<qsizetype> selectedIndex);

// Where the grid scrolls to show its selected row 8 below the top of the viewport: none when
// the grid does not scroll (maximum extent 0), else the offset plus the top padding, at most
// the maximum extent.
std::optional<double> scrollToSelectedTarget(double selectedOffset, double maxScrollExtent);

// The index of the first proxy of that name; none when there is none.
std::optional<qsizetype> indexOfProxy(const QList<Proxy>& proxies, const std::optional<QString>& name);

// What a group's tab shows: in global mode the "GLOBAL" group without DIRECT and REJECT,
// otherwise all its proxies, in order.
QList<Proxy> shownProxies(const Group& group, Mode mode);

// The key under which a grid keeps its scroll position: the profile id (or "null"),
// "proxiesTabList" and the group name, joined by "_". A name that occurs more than once in the
// tab list gets its occurrence ("#2", "#3" …) so that namesakes keep positions of their own.
QString pageStorageKey(std::optional<qint64> profileId, const QString& groupName, int occurrence = 1);

// Layout of the grid for a viewport width: the cell width and the content height.
struct GridGeometry
{
    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    double contentHeight = 0;

    // The cell of item `index`, in content coordinates.
    double cellX(qsizetype index) const;
    double cellY(qsizetype index) const;
    // The item under a content point; none between cells or outside.
    std::optional<qsizetype> indexAt(double x, double y, qsizetype count) const;
    // The first and last rows that meet a band of content [top, bottom).
    std::pair<qsizetype, qsizetype> rowsIn(double top, double bottom) const;
};

GridGeometry gridGeometry(double viewportWidth, int columns, double cellHeight, qsizetype count);

} // namespace karvo
