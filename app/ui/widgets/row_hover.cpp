#include "ui/widgets/row_hover.h"

#include <QAbstractItemView>

namespace karvo {

RowHover::RowHover(QAbstractItemView* view)
    : QObject(view)
    , _view(view)
{ }

const RowHover* RowHover::of(const QWidget* view)
{
    return view ? view->findChild<const RowHover*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void RowHover::set(const QModelIndex& index, QPoint point)
{
    const QModelIndex previous = _index;
    const bool rowChanged = previous != index;
    if (!rowChanged && (!_tracksPoint || point == _point))
        return;
    _index = index;
    _point = point;
    Q_EMIT changed(index, point);
    if (rowChanged && previous.isValid())
        _view->viewport()->update(_view->visualRect(previous));
    if (index.isValid())
        _view->viewport()->update(_view->visualRect(index));
}

} // namespace karvo

#include "moc_row_hover.cpp"
