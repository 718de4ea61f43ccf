#pragma once

// `Grid`: a layout of equal columns in which each child spans a whole number of columns and is
// packed as high up as it fits, leftmost first (see grid_placement.h). A child added without a
// cell count spans one column and takes its own height.

#include <optional>
#include <vector>

#include <QLayout>

namespace karvo {

// The cells a child spans. No main-axis count: the child takes its own height; otherwise it is
// that many cell extents high (the column extent serves as the row extent).
struct GridItem
{
    int crossAxisCellCount = 1;
    std::optional<int> mainAxisCellCount;

    bool operator==(const GridItem&) const = default;
};

class Grid : public QLayout
{
    Q_OBJECT

public:
    explicit Grid(QWidget* parent = nullptr);
    Grid(int crossAxisCount, double mainAxisSpacing, double crossAxisSpacing, QWidget* parent = nullptr);
    ~Grid() override;

    int crossAxisCount() const { return _crossAxisCount; }
    double mainAxisSpacing() const { return _mainAxisSpacing; }
    double crossAxisSpacing() const { return _crossAxisSpacing; }
    // Each setter lays out again only when the value changes. A count below 1 counts as 1.
    void setCrossAxisCount(int count);
    void setMainAxisSpacing(double spacing);
    void setCrossAxisSpacing(double spacing);

    void addWidget(QWidget* widget, GridItem cells);
    using QLayout::addWidget;
    GridItem cellsAt(int index) const;
    // Lays out again only when the cells change.
    void setCells(QWidget* widget, GridItem cells);

    // Where the children go for a width, relative to the layout's contents rectangle.
    std::vector<QRectF> placementFor(double width) const;

    // QLayout
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Entry
    {
        QLayoutItem* item;
        GridItem cells;
    };
    double placedHeight(double width) const;

    std::vector<Entry> _entries;
    int _crossAxisCount = 1;
    double _mainAxisSpacing = 0;
    double _crossAxisSpacing = 0;
};

} // namespace karvo
