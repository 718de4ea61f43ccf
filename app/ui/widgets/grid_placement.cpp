#include "ui/widgets/grid_placement.h"

#include <algorithm>
#include <cmath>

namespace karvo {

GridOrigin gridOrigin(const std::vector<double>& heights, int span)
{
    const int n = int(heights.size());
    span = std::clamp(span, 1, std::max(1, n));
    GridOrigin best;
    for (int i = 0; i < n; ++i) {
        const double level = heights[i];
        if (level > best.mainAxisOffset || std::abs(best.mainAxisOffset - level) < gridEpsilon)
            continue;
        int start = 0;
        int count = 0;
        for (int j = 0; j < n; ++j) {
            if (count == span || n - j < span - count)
                break;
            if (heights[j] < level || std::abs(heights[j] - level) < gridEpsilon) {
                if (++count == span)
                    best = { start, level };
            } else {
                start = j + 1;
                count = 0;
            }
        }
    }
    return best;
}

GridPlacement placeGrid(double width, int crossAxisCount, double mainAxisSpacing, double crossAxisSpacing,
    const std::vector<GridCellCount>& cells, const std::function<double(int, double)>& ownHeight)
{
    const int columns = std::max(1, crossAxisCount);
    const double cell = (width + crossAxisSpacing) / columns;
    std::vector<double> heights(size_t(columns), 0.0);
    GridPlacement placement;
    placement.rects.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const int span = std::clamp(cells[i].crossAxisCellCount, 1, columns);
        const double childWidth = span * cell - crossAxisSpacing;
        const double childHeight = cells[i].mainAxisCellCount ? *cells[i].mainAxisCellCount * cell - mainAxisSpacing
                                                              : ownHeight(int(i), childWidth);
        const GridOrigin origin = gridOrigin(heights, span);
        placement.rects.emplace_back(origin.crossAxisIndex * cell, origin.mainAxisOffset, childWidth, childHeight);
        for (int c = origin.crossAxisIndex; c < origin.crossAxisIndex + span; ++c)
            heights[size_t(c)] = origin.mainAxisOffset + childHeight + mainAxisSpacing;
    }
    placement.size = QSizeF(width, *std::max_element(heights.begin(), heights.end()) - mainAxisSpacing);
    return placement;
}

} // namespace karvo
