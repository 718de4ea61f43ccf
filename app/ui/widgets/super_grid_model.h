#pragma once

// The arithmetic of the editable reorder grid: the slot permutation while an item is dragged,
// the skyline packing that previews where the items will go, the order committed at the drop,
// and the spring that flies the dropped item home. Pure, so every rule is tested headless.

#include <algorithm>
#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>

namespace karvo {

// Slot k shows item indexList[k]. The dragged item `d` moves from slot `s` to slot `t` and the
// items in between shift one slot towards `s`.
std::vector<int> moveInPermutation(const std::vector<int>& indexList, int s, int t, int d);

// The slot of item `item`: the first k with indexList[k] == item; −1 when absent.
int slotOf(const std::vector<int>& indexList, int item);

// The topmost, then leftmost, free position for `size` over a skyline of (x, y) points sorted
// by x, each saying the strip that ends at x is filled down to y. The container is `width`
// wide. An item that fits nowhere goes to the left edge below everything.
QPointF skylineNextOffset(const std::vector<QPointF>& skyline, QSizeF size, double width);

// Packs the items in slot order; answers the top-left corner of each slot's item.
std::vector<QPointF> packSkyline(const std::vector<int>& indexList, const std::vector<QSizeF>& sizes, QSizeF container,
    double mainAxisSpacing, double crossAxisSpacing);

// The list after dropping item `dragIndex` into slot `targetIndex`.
template <typename T> std::vector<T> commitDrop(std::vector<T> items, int dragIndex, int targetIndex)
{
    if (dragIndex < 0 || dragIndex >= int(items.size()))
        return items;
    T moved = std::move(items[size_t(dragIndex)]);
    items.erase(items.begin() + dragIndex);
    targetIndex = std::clamp(targetIndex, 0, int(items.size()));
    items.insert(items.begin() + targetIndex, std::move(moved));
    return items;
}

// One step of the edge auto-scroll while an item is dragged: where the scroll position goes when
// the dragged item's rectangle (top to bottom, in the same coordinates as the viewport's) reaches
// past the top or bottom edge, by the overhang but at most 20 px a step, within the scroll range.
// None when nothing would move by a whole pixel. A step takes 25 ms, then the next is asked for.
struct AutoScrollStep
{
    static constexpr double overDragMax = 20;
    static constexpr int velocityScalar = 40;
    static constexpr int durationMs = 1000 / velocityScalar;

    static std::optional<double> next(double pixels, double minExtent, double maxExtent, double viewportStart,
        double viewportEnd, double proxyStart, double proxyEnd);
};

// The drop spring from 0 to 1 at rest: mass 1, stiffness 100, damping 10.
struct DropSpring
{
    static constexpr double mass = 1;
    static constexpr double stiffness = 100;
    static constexpr double damping = 10;
    static constexpr double toleranceDistance = 0.5;
    static constexpr double toleranceVelocity = 0.01;

    static double x(double seconds);
    static double dx(double seconds);
    // At rest near the end: within the distance and slower than the velocity tolerance.
    static bool isDone(double seconds);
};

} // namespace karvo
