#include "ui/widgets/grid.h"

#include <algorithm>
#include <cmath>

#include <QWidget>

#include "ui/widgets/grid_placement.h"

namespace karvo {

Grid::Grid(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

Grid::Grid(int crossAxisCount, double mainAxisSpacing, double crossAxisSpacing, QWidget* parent)
    : Grid(parent)
{
    _crossAxisCount = std::max(1, crossAxisCount);
    _mainAxisSpacing = mainAxisSpacing;
    _crossAxisSpacing = crossAxisSpacing;
}

Grid::~Grid()
{
    for (const Entry& entry : _entries)
        delete entry.item;
}

void Grid::setCrossAxisCount(int count)
{
    count = std::max(1, count);
    if (count == _crossAxisCount)
        return;
    _crossAxisCount = count;
    invalidate();
}

void Grid::setMainAxisSpacing(double spacing)
{
    if (spacing == _mainAxisSpacing)
        return;
    _mainAxisSpacing = spacing;
    invalidate();
}

void Grid::setCrossAxisSpacing(double spacing)
{
    if (spacing == _crossAxisSpacing)
        return;
    _crossAxisSpacing = spacing;
    invalidate();
}

void Grid::addWidget(QWidget* widget, GridItem cells)
{
    addChildWidget(widget);
    _entries.push_back({ new QWidgetItem(widget), cells });
    invalidate();
}

GridItem Grid::cellsAt(int index) const
{
    return index >= 0 && index < int(_entries.size()) ? _entries[size_t(index)].cells : GridItem {};
}

void Grid::setCells(QWidget* widget, GridItem cells)
{
    for (Entry& entry : _entries) {
        if (entry.item->widget() == widget && !(entry.cells == cells)) {
            entry.cells = cells;
            invalidate();
        }
    }
}

void Grid::addItem(QLayoutItem* item)
{
    _entries.push_back({ item, GridItem {} });
}

int Grid::count() const
{
    return int(_entries.size());
}

QLayoutItem* Grid::itemAt(int index) const
{
    return index >= 0 && index < int(_entries.size()) ? _entries[size_t(index)].item : nullptr;
}

QLayoutItem* Grid::takeAt(int index)
{
    if (index < 0 || index >= int(_entries.size()))
        return nullptr;
    QLayoutItem* item = _entries[size_t(index)].item;
    _entries.erase(_entries.begin() + index);
    invalidate();
    return item;
}

std::vector<QRectF> Grid::placementFor(double width) const
{
    std::vector<GridCellCount> cells;
    cells.reserve(_entries.size());
    for (const Entry& entry : _entries)
        cells.push_back({ entry.cells.crossAxisCellCount, entry.cells.mainAxisCellCount });
    return placeGrid(width, _crossAxisCount, _mainAxisSpacing, _crossAxisSpacing, cells,
        [this](int index, double childWidth) {
            const QLayoutItem* item = _entries[size_t(index)].item;
            if (item->isEmpty())
                return 0.0;
            return double(item->hasHeightForWidth() ? item->heightForWidth(int(std::floor(childWidth)))
                                                    : item->sizeHint().height());
        })
        .rects;
}

double Grid::placedHeight(double width) const
{
    double bottom = 0;
    for (const QRectF& rect : placementFor(width))
        bottom = std::max(bottom, rect.bottom());
    return bottom;
}

QSize Grid::sizeHint() const
{
    // Wide enough for every child's own width in its share of the columns.
    double cell = 0;
    for (const Entry& entry : _entries) {
        const int span = std::clamp(entry.cells.crossAxisCellCount, 1, _crossAxisCount);
        cell = std::max(cell, (entry.item->sizeHint().width() + _crossAxisSpacing) / span);
    }
    const QMargins m = contentsMargins();
    const int width = int(std::ceil(cell * _crossAxisCount - _crossAxisSpacing));
    return QSize(std::max(0, width) + m.left() + m.right(), heightForWidth(std::max(0, width) + m.left() + m.right()));
}

QSize Grid::minimumSize() const
{
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

int Grid::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(std::ceil(placedHeight(width - m.left() - m.right()))) + m.top() + m.bottom();
}

void Grid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const std::vector<QRectF> rects = placementFor(inner.width());
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRectF r = rects[i].translated(inner.topLeft());
        // Round the edges, not the sizes, so neighbours meet without a seam.
        const QPoint topLeft(int(std::round(r.left())), int(std::round(r.top())));
        const QPoint bottomRight(int(std::round(r.right())), int(std::round(r.bottom())));
        _entries[i].item->setGeometry(QRect(topLeft, bottomRight - QPoint(1, 1)));
    }
}

} // namespace karvo

#include "moc_grid.cpp"
