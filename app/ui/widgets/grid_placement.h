#pragma once

// Where the column grid puts its children: each child spans whole columns and goes as high up
// as it fits, leftmost first. Pure, so the layout rule is tested without widgets.

#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>

namespace karvo {

// Levels closer than this count as equal.
inline constexpr double gridEpsilon = 1.0000000001;

struct GridOrigin
{
    int crossAxisIndex = 0;
    double mainAxisOffset = std::numeric_limits<double>::infinity();

    bool operator==(const GridOrigin&) const = default;
};

// The first column and top edge of a child spanning `span` columns over the column heights.
GridOrigin gridOrigin(const std::vector<double>& heights, int span);

// What a child asks of the grid. No main-axis count means the child takes its own height.
struct GridCellCount
{
    int crossAxisCellCount = 1;
    std::optional<int> mainAxisCellCount;

    bool operator==(const GridCellCount&) const = default;
};

struct GridPlacement
{
    std::vector<QRectF> rects;
    // Width and the tallest column less one spacing; negative for no children and a
    // positive spacing, which the caller raises to its minimum.
    QSizeF size;
};

// Lays the children out on `crossAxisCount` columns of `width` (a count below 1 counts as 1).
// `ownHeight(index, width)` answers the height a child takes at that width.
GridPlacement placeGrid(double width, int crossAxisCount, double mainAxisSpacing, double crossAxisSpacing,
    const std::vector<GridCellCount>& cells, const std::function<double(int, double)>& ownHeight);

} // namespace karvo
