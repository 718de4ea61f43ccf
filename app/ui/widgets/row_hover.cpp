#include "ui/widgets/row_hover.h"

#include <QAbstractItemView>
#include <QMouseEvent>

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

PartHover::PartHover(QWidget* widget, std::function<int(QPoint)> partAt)
    : QObject(widget)
    , _widget(widget)
    , _partAt(std::move(partAt))
{
    if (_partAt) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

bool PartHover::set(int part)
{
    if (part == _part)
        return false;
    _part = part;
    Q_EMIT changed(part);
    if (_partAt)
        _widget->update();
    return true;
}

bool PartHover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _widget) {
        if (event->type() == QEvent::MouseMove)
            set(_partAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            clear();
    }
    return false;
}

} // namespace karvo

#include "moc_row_hover.cpp"
