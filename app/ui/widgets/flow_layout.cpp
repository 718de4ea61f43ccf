#include "ui/widgets/flow_layout.h"

#include <QWidget>

namespace karvo {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent)
    , _spacing(spacing)
    , _runSpacing(runSpacing)
{ }

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= int(_items.size()))
        return nullptr;
    return _items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : _items) {
        width += item->sizeHint().width() + (width > 0 ? _spacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return { width + m.left() + m.right(), height + m.top() + m.bottom() };
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const bool centred = alignment() & Qt::AlignHCenter;
    QList<std::pair<QLayoutItem*, QRect>> run;
    // Places the finished run, moved to the middle of the line when the layout is centred.
    const auto place = [&] {
        if (apply && !run.isEmpty()) {
            const int shift = centred ? (area.right() - run.last().second.right()) / 2 : 0;
            for (const auto& [item, geometry] : run)
                item->setGeometry(geometry.translated(shift, 0));
        }
        run.clear();
    };
    int x = area.x();
    int y = area.y();
    int runHeight = 0;
    for (QLayoutItem* item : _items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            place();
            x = area.x();
            y += runHeight + _runSpacing;
            runHeight = 0;
        }
        run.append({ item, QRect(QPoint(x, y), hint) });
        x += hint.width() + _spacing;
        runHeight = std::max(runHeight, hint.height());
    }
    place();
    return y + runHeight - rect.y() + m.bottom();
}

} // namespace karvo
