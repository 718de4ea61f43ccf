#include "ui/widgets/card_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/theme/theme.h"

namespace karvo {

CardListView::CardListView(QWidget* parent)
    : QListView(parent)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    connect(&theme(), &Theme::changed, this, [this] { doItemsLayout(); });
}

Qt::CursorShape CardListView::cursorAt(const QModelIndex&, QPoint) const
{
    return Qt::ArrowCursor;
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    setHover(index, point);
    const Qt::CursorShape shape = cursorAt(index, point);
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void CardListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    setHover({}, { -1, -1 });
}

void CardListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool activates = key == Qt::Key_Return || key == Qt::Key_Enter || (_spaceActivates && key == Qt::Key_Space);
    if (activates && currentIndex().isValid()) {
        Q_EMIT rowActivated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void CardListView::setHover(const QModelIndex& index, QPoint point)
{
    const QModelIndex previous = _hoverIndex;
    const bool rowChanged = previous != index;
    if (!rowChanged && (!_tracksPoint || point == _hoverPoint))
        return;
    _hoverIndex = index;
    _hoverPoint = point;
    Q_EMIT hoverChanged(index, point);
    if (rowChanged && previous.isValid())
        viewport()->update(visualRect(previous));
    if (index.isValid())
        viewport()->update(visualRect(index));
}

} // namespace karvo

#include "moc_card_list_view.cpp"
